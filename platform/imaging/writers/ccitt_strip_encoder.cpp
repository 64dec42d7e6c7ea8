// Group 4 strips for containers that hold bare CCITT data (PDF); see ccitt_strip.h. libtiff
// encodes into a TIFF held in memory, and the strip's bytes are cut out of it.
#include "ccitt_strip.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <tiffio.h>

namespace imaging {
namespace {

struct MemoryFile {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t count) {
    auto *file = static_cast<MemoryFile *>(handle);
    if (count <= 0 || file->position >= file->bytes.size())
        return 0;
    size_t n = std::min<size_t>(static_cast<size_t>(count), file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void *buffer, tmsize_t count) {
    auto *file = static_cast<MemoryFile *>(handle);
    if (count <= 0)
        return 0;
    size_t end = static_cast<size_t>(file->position) + static_cast<size_t>(count);
    if (end > file->bytes.size())
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, buffer, static_cast<size_t>(count));
    file->position = end;
    return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto *file = static_cast<MemoryFile *>(handle);
    uint64_t target = offset;
    if (whence == SEEK_CUR)
        target = file->position + offset;
    else if (whence == SEEK_END)
        target = file->bytes.size() + offset;
    if (target > (uint64_t{1} << 40))
        return static_cast<toff_t>(-1);
    file->position = target;
    return target;
}

int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    return static_cast<MemoryFile *>(handle)->bytes.size();
}

int MapProc(thandle_t, void **, toff_t *) {
    return 0;
}

void UnmapProc(thandle_t, void *, toff_t) {}

int KeepError(TIFF *, void *user, const char *, const char *format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    *static_cast<std::string *>(user) = text;
    return 1;
}

int DropWarning(TIFF *, void *, const char *, const char *, va_list) {
    return 1;
}

int Brightness(RGBQUAD c) {
    return c.rgbRed + c.rgbGreen + c.rgbBlue;
}

} // namespace

bool EncodeGroup4Strip(const CxImage &image, std::vector<uint8_t> &out, std::string &error) {
    out.clear();
    if (!image.IsValid() || image.GetBpp() != 1) {
        error = "Group 4 needs a 1-bit image";
        return false;
    }
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    const size_t rowBytes = (size_t{width} + 7) / 8;
    // Group 4 codes 1 as black: keep the bits when index 1 is the darker colour.
    const bool invert = Brightness(image.GetPaletteColor(1)) > Brightness(image.GetPaletteColor(0));

    MemoryFile file;
    std::string message;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        error = "out of memory";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropWarning, nullptr);
    TIFF *tif = TIFFClientOpenExt("group4", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                                  SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        error = "Cannot encode Group 4: " + message;
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);

    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (uint32_t y = 0; ok && y < height; ++y) {
        const uint8_t *source = image.GetRow(y);
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = invert ? static_cast<uint8_t>(~source[i]) : source[i];
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    // Writing the directory flushes the strip and records where it lies.
    ok = ok && TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    if (!ok) {
        error = "Cannot encode Group 4: " + (message.empty() ? "libtiff failed" : message);
        return false;
    }

    // Read back the directory just written to find the strip.
    file.position = 0;
    message.clear();
    options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        error = "out of memory";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropWarning, nullptr);
    tif = TIFFClientOpenExt("group4", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                            SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        error = "Cannot encode Group 4: " + message;
        return false;
    }
    uint64_t *offsets = nullptr;
    uint64_t *counts = nullptr;
    ok = TIFFNumberOfStrips(tif) == 1 && TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) == 1 &&
         TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && offsets != nullptr &&
         counts != nullptr && offsets[0] <= file.bytes.size() &&
         counts[0] <= file.bytes.size() - offsets[0];
    if (ok)
        out.assign(file.bytes.begin() + static_cast<ptrdiff_t>(offsets[0]),
                   file.bytes.begin() + static_cast<ptrdiff_t>(offsets[0] + counts[0]));
    TIFFClose(tif);
    if (!ok)
        error = "Cannot encode Group 4: the strip could not be found";
    return ok;
}

} // namespace imaging
