// libpng error handling, the memory reader and the calls that can fail, each behind its
// own jump point. Nothing here owns a C++ object.
#include "png_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "ximage.h"

namespace imaging::pngread {
namespace {

// Ancillary chunks kept in memory (text, unknown chunks) and the bytes any one of them may
// take once decompressed: enough for real files, too little for a chunk bomb.
constexpr png_uint_32 kMaxCachedChunks = 256;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

PngReader &ReaderOf(png_structp png) {
    return *static_cast<PngReader *>(png_get_error_ptr(png));
}

void StopWithMessage(png_structp png, png_const_charp message) {
    PngReader &reader = ReaderOf(png);
    std::snprintf(reader.message, sizeof reader.message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The file's bytes are all in memory; running out of them means the file ends early.
void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto &reader = *static_cast<PngReader *>(png_get_io_ptr(png));
    if (reader.size - reader.position < length)
        png_error(png, kReadErrorText);
    std::memcpy(out, reader.data + reader.position, length);
    reader.position += length;
}

// libpng sizes a chunk's buffer from the length the file states, and zero-fills it, before
// it asks for the bytes: a 300-byte file that claims a 2 GB text chunk costs 2 GB and
// half a minute before the read fails. So every chunk that libpng handles as a whole
// (all those before the image data) must fit in the file. Image data is read as it
// comes, and a file cut short inside it is left for libpng to report.
bool ChunksBeforeImageDataFit(const uint8_t *data, size_t size) {
    constexpr size_t kSignatureBytes = 8;
    constexpr size_t kHeaderBytes = 8; // length and type
    size_t offset = kSignatureBytes;
    while (size - offset >= kHeaderBytes) {
        const png_uint_32 length = ReadBe32(data + offset);
        // Lengths that libpng refuses by itself keep libpng's own message.
        if (length > PNG_UINT_31_MAX || std::memcmp(data + offset + 4, "IDAT", 4) == 0)
            return true;
        const size_t present = size - offset - kHeaderBytes;
        if (length > present)
            return false;
        // The CRC may be missing at the very end; libpng reports that itself.
        offset += kHeaderBytes + length + std::min<size_t>(4, present - length);
    }
    return true;
}

} // namespace

bool PngReadInfo(PngReader &reader, const uint8_t *data, size_t size) {
    std::memset(&reader, 0, sizeof reader);
    reader.data = data;
    reader.size = size;
    reader.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, StopWithMessage, IgnoreWarning);
    if (reader.png == nullptr) {
        std::snprintf(reader.message, sizeof reader.message, "%s", kNoStructText);
        return false;
    }
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr) {
        std::snprintf(reader.message, sizeof reader.message, "%s", kNoInfoText);
        return false;
    }
    if (!ChunksBeforeImageDataFit(data, size)) {
        std::snprintf(reader.message, sizeof reader.message, "%s", kReadErrorText);
        return false;
    }
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_set_read_fn(reader.png, &reader, ReadFromMemory);
    png_set_user_limits(reader.png, kMaxDimension, kMaxDimension);
    png_set_chunk_cache_max(reader.png, kMaxCachedChunks);
    png_set_chunk_malloc_max(reader.png, kMaxChunkBytes);
    png_read_info(reader.png, reader.info);
    return true;
}

bool PngSetTransforms(PngReader &reader, const PngTransforms &transforms, size_t &rowBytes) {
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    if (transforms.trnsToAlpha)
        png_set_tRNS_to_alpha(reader.png);
    if (transforms.strip16)
        png_set_strip_16(reader.png);
    if (transforms.bgr)
        png_set_bgr(reader.png);
    if (transforms.deinterlace)
        png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    rowBytes = png_get_rowbytes(reader.png, reader.info);
    return true;
}

bool PngReadImage(PngReader &reader, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_image(reader.png, rows);
    return true;
}

bool PngReadRow(PngReader &reader, png_bytep row) {
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_row(reader.png, row, nullptr);
    return true;
}

void PngDestroy(PngReader &reader) {
    if (reader.png != nullptr)
        png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
    reader.png = nullptr;
    reader.info = nullptr;
}

} // namespace imaging::pngread
