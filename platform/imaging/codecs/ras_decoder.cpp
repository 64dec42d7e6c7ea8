// Decodes Sun raster files: a big-endian header of eight 32-bit words (magic, width,
// height, depth, length, type, colour map type, colour map length), an optional colour map
// of three planes (reds, greens, blues), then rows padded to 16 bits, stored as they are
// (types 0, 1 and 3) or run-length encoded (type 2). Depths 1, 8, 24 and 32 are read; 24-
// and 32-bit pixels are blue-green-red except in type 3 files, which store red first, and
// 32-bit pixels carry a pad byte before the colour, which is dropped.
#include <cstring>

#include "byte_order.h"
#include "jasper_family.h"
#include "ras_rle_reader.h"

namespace imaging::jasper {
namespace {

enum RasType : uint32_t { kOld = 0, kStandard = 1, kByteEncoded = 2, kRgbFormat = 3 };
enum RasMapType : uint32_t { kNoMap = 0, kEqualRgbMap = 1, kRawMap = 2 };

struct RasHeader {
    uint32_t width, height, depth, length, type, mapType, mapLength;
};

bool HeaderIsUsable(const RasHeader &h, size_t size) {
    if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32)
        return false;
    if (h.type > kRgbFormat || h.mapType > kRawMap)
        return false;
    if (h.mapLength > size - 32)
        return false;
    // An RGB map holds at most 256 entries of three bytes.
    return h.mapType != kEqualRgbMap || h.mapLength <= 768;
}

void ApplyColourMap(CxImage &image, const RasHeader &h, const uint8_t *map) {
    const uint32_t entries = h.mapLength / 3;
    const uint32_t colours = image.GetNumColors();
    for (uint32_t i = 0; i < colours; ++i) {
        RGBQUAD c = i < entries ? MakeRGBQuad(map[i], map[entries + i], map[2 * entries + i])
                                : MakeRGBQuad(0, 0, 0);
        image.SetPaletteColor(i, c);
    }
}

// Turns one stored row into the image's row.
void StoreRow(const RasHeader &h, const uint8_t *source, uint8_t *row) {
    const uint32_t w = h.width;
    switch (h.depth) {
    case 1: {
        const size_t bytes = (size_t{w} + 7) / 8;
        std::memcpy(row, source, bytes);
        row[bytes - 1] &= static_cast<uint8_t>(0xFF << (bytes * 8 - w));
        break;
    }
    case 8:
        std::memcpy(row, source, w);
        break;
    default: {
        const uint32_t step = h.depth / 8;
        const uint32_t first = step - 3; // skips the pad byte of 32-bit pixels
        const bool rgb = h.type == kRgbFormat;
        for (uint32_t x = 0; x < w; ++x, source += step, row += 3) {
            const uint8_t *p = source + first;
            row[0] = rgb ? p[2] : p[0];
            row[1] = p[1];
            row[2] = rgb ? p[0] : p[2];
        }
        break;
    }
    }
}

} // namespace

bool DecodeSunRaster(CxImage &image, const uint8_t *data, size_t size) {
    if (size < 32) {
        image.SetLastError(kLoadText);
        return false;
    }
    RasHeader h{ReadBe32(data + 4),  ReadBe32(data + 8),  ReadBe32(data + 12), ReadBe32(data + 16),
                ReadBe32(data + 20), ReadBe32(data + 24), ReadBe32(data + 28)};
    if (!HeaderIsUsable(h, size)) {
        image.SetLastError(kLoadText);
        return false;
    }
    const uint8_t *map = data + 32;
    const uint8_t *pixels = map + h.mapLength;
    const size_t available = size - 32 - h.mapLength;
    // Rows are padded to a multiple of 16 bits.
    const uint64_t rowBytes = (uint64_t{h.width} * h.depth + 15) / 16 * 2;
    uint64_t total = 0;
    const bool encoded = h.type == kByteEncoded;
    if (__builtin_mul_overflow(rowBytes, uint64_t{h.height}, &total) ||
        total / (encoded ? RasRleReader::kMaxExpansion : 1) > available) {
        image.SetLastError(kLoadText);
        return false;
    }
    const uint32_t bpp = h.depth >= 24 ? 24 : h.depth;
    if (image.Create(h.width, h.height, bpp, CXIMAGE_FORMAT_RAS) == nullptr)
        return false;
    if (h.mapType == kEqualRgbMap && h.mapLength >= 6 && bpp <= 8) {
        ApplyColourMap(image, h, map);
    } else if (bpp == 1) {
        // Without a colour map a set bit is black.
        image.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
        image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    }

    auto buffer = TryAllocate<uint8_t>(static_cast<size_t>(rowBytes));
    if (!buffer) {
        image.SetLastError(kNoMemoryText);
        return false;
    }
    RasRleReader reader(pixels, available, encoded);
    for (uint32_t y = 0; y < h.height; ++y) {
        if (!reader.Read(buffer.get(), static_cast<size_t>(rowBytes))) {
            image.SetLastError(kLoadText);
            return false;
        }
        StoreRow(h, buffer.get(), image.GetRow(y));
    }
    return true;
}

} // namespace imaging::jasper
