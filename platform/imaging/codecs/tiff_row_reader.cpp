// Reads a page's rows through libtiff's strip or tile interface into one reusable buffer,
// so that memory stays at one strip (or one row of tiles) whatever the page size.
#include "tiff_row_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "tiff_texts.h"

namespace imaging::tiffpage {
namespace {

std::unique_ptr<uint8_t[]> Allocate(uint64_t bytes, uint64_t maxAllocation) {
    if (bytes == 0 || bytes > maxAllocation || bytes > SIZE_MAX)
        return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
}

const char *ReadStrips(TIFF *tif, uint32_t height, uint64_t scanline, uint64_t maxAllocation,
                       const RowSink &sink) {
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    auto buffer = Allocate(scanline * rowsPerStrip, maxAllocation);
    if (!buffer)
        return kTiffNoMemoryText;
    for (uint32_t top = 0; top < height; top += rowsPerStrip) {
        uint32_t rows = std::min(rowsPerStrip, height - top);
        tmsize_t wanted = static_cast<tmsize_t>(scanline * rows);
        tmsize_t got =
            TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), buffer.get(), wanted);
        if (got < wanted)
            return kTiffCorruptText;
        for (uint32_t r = 0; r < rows; ++r)
            sink(top + r, buffer.get() + r * scanline);
    }
    return nullptr;
}

const char *ReadTiles(TIFF *tif, uint32_t width, uint32_t height, uint64_t scanline,
                      uint64_t maxAllocation, const RowSink &sink) {
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    uint64_t tileRowBytes = TIFFTileRowSize64(tif);
    uint64_t tileBytes = TIFFTileSize64(tif);
    uint64_t bitsPerPixel = uint64_t{bitsPerSample} * samplesPerPixel;
    // Tile widths are multiples of 16, so every tile column starts on a byte boundary for
    // the depths read here (1, 2, 4 bits and whole bytes).
    if (tileWidth == 0 || tileHeight == 0 || tileWidth % 16 != 0 || tileRowBytes == 0 ||
        tileBytes < tileRowBytes * tileHeight)
        return kTiffCorruptTiledText;
    uint32_t bandRows = std::min(tileHeight, height);
    auto tile = Allocate(tileBytes, maxAllocation);
    auto band = Allocate(scanline * bandRows, maxAllocation);
    if (!tile || !band)
        return kTiffNoMemoryText;
    for (uint32_t top = 0; top < height; top += tileHeight) {
        uint32_t rows = std::min(tileHeight, height - top);
        for (uint32_t left = 0; left < width; left += tileWidth) {
            if (TIFFReadTile(tif, tile.get(), left, top, 0, 0) < 0)
                return kTiffCorruptTiledText;
            uint64_t offset = left * bitsPerPixel / 8;
            uint64_t bytes = std::min(tileRowBytes, scanline - offset);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(band.get() + r * scanline + offset, tile.get() + r * tileRowBytes,
                            static_cast<size_t>(bytes));
        }
        for (uint32_t r = 0; r < rows; ++r)
            sink(top + r, band.get() + r * scanline);
    }
    return nullptr;
}

} // namespace

const char *ReadRows(TIFF *tif, uint32_t width, uint32_t height, uint64_t maxAllocation,
                     const RowSink &sink) {
    uint64_t scanline = TIFFScanlineSize64(tif);
    if (scanline == 0)
        return kTiffCorruptText;
    if (TIFFIsTiled(tif))
        return ReadTiles(tif, width, height, scanline, maxAllocation, sink);
    return ReadStrips(tif, height, scanline, maxAllocation, sink);
}

} // namespace imaging::tiffpage
