/* remove_borders_bmp: the Trimora library's usage sample.
 *
 *     remove_borders_bmp IN.bmp OUT.bmp
 *
 * Reads a 1-bit BMP file (a 14-byte file header followed by a DIB), hands its DIB to the
 * library as a packed DIB in a global block, and writes the cleaned page as a new BMP
 * file. The steps are those of the library's documented calling order: TR_Init, TR_Run,
 * TR_GetRemoveBordersImage, use of the result, TR_DestroyRemoveBordersImage, TR_Done. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <trimora.h>

enum { kFileHeaderSize = 14, kInfoHeaderSize = 40, kColourTableSize = 8 };

static uint32_t read_u32(const unsigned char *at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static uint16_t read_u16(const unsigned char *at) {
    return (uint16_t)(at[0] | at[1] << 8);
}

static void write_u32(unsigned char *at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

/* The whole file in memory; null with a message on failure. */
static unsigned char *read_file(const char *path, size_t *size) {
    FILE *file = fopen(path, "rb");
    if (file == NULL) {
        fprintf(stderr, "remove_borders_bmp: cannot open %s: %s\n", path, strerror(errno));
        return NULL;
    }
    unsigned char *bytes = NULL;
    size_t used = 0, capacity = 0;
    for (;;) {
        if (used == capacity) {
            capacity = capacity ? capacity * 2 : 1 << 20;
            unsigned char *grown = realloc(bytes, capacity);
            if (grown == NULL) {
                fprintf(stderr, "remove_borders_bmp: out of memory reading %s\n", path);
                free(bytes);
                fclose(file);
                return NULL;
            }
            bytes = grown;
        }
        size_t got = fread(bytes + used, 1, capacity - used, file);
        used += got;
        if (got == 0)
            break;
    }
    int failed = ferror(file);
    fclose(file);
    if (failed) {
        fprintf(stderr, "remove_borders_bmp: cannot read %s\n", path);
        free(bytes);
        return NULL;
    }
    *size = used;
    return bytes;
}

/* A packed DIB (header, two colours, rows) made from a 1-bit BMP file; null with a
 * message when the file is not one. Also gives the file's resolution fields. */
static HGLOBAL packed_dib_from_bmp(const char *path, const unsigned char *file, size_t size,
                                   unsigned char resolution[8]) {
    if (size < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
        fprintf(stderr, "remove_borders_bmp: %s is not a BMP file\n", path);
        return NULL;
    }
    const unsigned char *info = file + kFileHeaderSize;
    uint32_t header_size = read_u32(info);
    int32_t width = (int32_t)read_u32(info + 4);
    int32_t height = (int32_t)read_u32(info + 8);
    uint32_t colours_used = read_u32(info + 32);
    uint32_t rows_offset = read_u32(file + 10);
    if (header_size < kInfoHeaderSize || read_u16(info + 14) != 1 || read_u32(info + 16) != 0 ||
        (colours_used != 0 && colours_used != 2)) {
        fprintf(stderr, "remove_borders_bmp: %s is not an uncompressed 1-bit BMP\n", path);
        return NULL;
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        fprintf(stderr, "remove_borders_bmp: %s has no pixels\n", path);
        return NULL;
    }
    uint64_t stride = (((uint64_t)width + 31) >> 3) & ~(uint64_t)3;
    uint64_t rows = stride * (uint64_t)(height < 0 ? -(int64_t)height : height);
    uint64_t table_end = kFileHeaderSize + (uint64_t)header_size + kColourTableSize;
    if (table_end > size || rows_offset > size || rows > size - rows_offset) {
        fprintf(stderr, "remove_borders_bmp: %s is truncated\n", path);
        return NULL;
    }

    HGLOBAL dib = GlobalAlloc(GHND, kInfoHeaderSize + kColourTableSize + (size_t)rows);
    unsigned char *block = GlobalLock(dib);
    if (block == NULL) {
        fprintf(stderr, "remove_borders_bmp: out of memory for the page\n");
        GlobalFree(dib);
        return NULL;
    }
    memcpy(block, info, kInfoHeaderSize);
    write_u32(block, kInfoHeaderSize);
    write_u32(block + 32, 2); /* the library wants the two colours counted, not implied */
    memcpy(block + kInfoHeaderSize, info + header_size, kColourTableSize);
    memcpy(block + kInfoHeaderSize + kColourTableSize, file + rows_offset, (size_t)rows);
    memcpy(resolution, info + 24, 8);
    GlobalUnlock(dib);
    return dib;
}

/* Writes `dib` as a BMP file through a temporary file that is renamed over `path`, so
 * that no half-written file is ever left under that name. */
static int write_bmp(const char *path, HGLOBAL dib, const unsigned char resolution[8]) {
    size_t size = GlobalSize(dib);
    unsigned char *block = GlobalLock(dib);
    if (block == NULL || size < kInfoHeaderSize + kColourTableSize) {
        fprintf(stderr, "remove_borders_bmp: the result block cannot be read\n");
        return 0;
    }
    unsigned char header[kFileHeaderSize] = {'B', 'M'};
    write_u32(header + 2, (uint32_t)(kFileHeaderSize + size));
    write_u32(header + 10, kFileHeaderSize + kInfoHeaderSize + kColourTableSize);
    /* The library's result carries no resolution; the page keeps the scan's. */
    memcpy(block + 24, resolution, 8);

    size_t length = strlen(path);
    char *temporary = malloc(length + 8);
    if (temporary == NULL) {
        GlobalUnlock(dib);
        fprintf(stderr, "remove_borders_bmp: out of memory\n");
        return 0;
    }
    snprintf(temporary, length + 8, "%s.XXXXXX", path);
    int ok = 0;
    int descriptor = mkstemp(temporary);
    FILE *file = descriptor >= 0 ? fdopen(descriptor, "wb") : NULL;
    if (file != NULL) {
        ok = fwrite(header, 1, sizeof header, file) == sizeof header &&
             fwrite(block, 1, size, file) == size;
        ok = (fclose(file) == 0) && ok;
        ok = ok && rename(temporary, path) == 0;
    } else if (descriptor >= 0) {
        close(descriptor);
    }
    if (!ok) {
        fprintf(stderr, "remove_borders_bmp: cannot write %s: %s\n", path, strerror(errno));
        if (descriptor >= 0)
            remove(temporary);
    }
    free(temporary);
    GlobalUnlock(dib);
    return ok;
}

static const char *describe(int32_t code) {
    switch (code) {
    case TR_OUT_OF_MEMORY:
        return "out of memory";
    case TR_REFUSED:
        return "the page was refused";
    case TR_NULL_CONTEXT:
        return "no context (out of memory)";
    default:
        return "unknown failure";
    }
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s IN.bmp OUT.bmp\n", argv[0]);
        return 2;
    }
    size_t size = 0;
    unsigned char *file = read_file(argv[1], &size);
    if (file == NULL)
        return 1;
    unsigned char resolution[8];
    HGLOBAL dib = packed_dib_from_bmp(argv[1], file, size, resolution);
    free(file);
    if (dib == NULL)
        return 1;

    int status = 1;
    TR_Context *context = TR_Init(); /* null is accepted: TR_Run then says so */
    int32_t code = TR_Run(context, dib, 0);
    GlobalFree(dib); /* the input stays ours; the library only read it */
    if (code != TR_OK) {
        fprintf(stderr, "remove_borders_bmp: cannot remove the borders of %s: %s\n", argv[1],
                describe(code));
    } else {
        HGLOBAL result = TR_GetRemoveBordersImage(context);
        if (write_bmp(argv[2], result, resolution)) {
            printf("Wrote the cleaned page to %s\n", argv[2]);
            status = 0;
        }
        TR_DestroyRemoveBordersImage(result);
    }
    TR_Done(context);
    return status;
}
