// Reading and checking the PCX header, following the ZSoft PCX technical reference:
// manufacturer 10, versions 0, 2, 3, 4 and 5, encoding 1 (0, stored rows, is accepted
// too), 1, 2, 4 or 8 bits per plane in 1 to 4 planes, a window of xMin..xMax by
// yMin..yMax, and bytes per line enough for a row of one plane.
#include "byte_order.h"
#include "pcx_format.h"

namespace imaging::pcx {
namespace {

bool KnownVersion(uint8_t v) {
    return v == 0 || v == 2 || v == 3 || v == 4 || v == 5;
}

// The depth and plane combinations this reader turns into an image: 1 bit in 1 to 4
// planes (2 to 16 colours), CGA's 2 bits and 4 bits in one plane, 8 bits in one plane
// (256 colours), in three (RGB) and in four (RGBA).
bool KnownLayout(uint32_t bits, uint32_t planes) {
    switch (bits) {
    case 1:
        return planes >= 1 && planes <= 4;
    case 2:
    case 4:
        return planes == 1;
    case 8:
        return planes == 1 || planes == 3 || planes == 4;
    default:
        return false;
    }
}

// Most bytes `available` bytes of run-length data can expand to: a run pair gives 63.
uint64_t MostDecodedBytes(uint64_t available) {
    return available / 2 * 63 + available % 2;
}

} // namespace

const char *ReadHeader(const uint8_t *data, size_t size, Header &h) {
    // A text starting with a line feed (10) is turned away by its second byte.
    if (data == nullptr || size == 0 || data[0] != 10 || (size > 1 && !KnownVersion(data[1])))
        return kNotPcxText;
    if (size < kHeaderSize)
        return kCannotReadText;
    h.version = data[1];
    h.encoding = data[2];
    h.bitsPerPixel = data[3];
    const uint16_t xMin = ReadLe16(data + 4);
    const uint16_t yMin = ReadLe16(data + 6);
    const uint16_t xMax = ReadLe16(data + 8);
    const uint16_t yMax = ReadLe16(data + 10);
    h.hDpi = ReadLe16(data + 12);
    h.vDpi = ReadLe16(data + 14);
    h.planes = data[65];
    h.bytesPerLine = ReadLe16(data + 66);

    if (h.encoding > 1)
        return kUnknownEncodingText;
    if (h.planes > 4)
        return kTooManyPlanesText;
    if (h.planes == 0 ||
        (h.bitsPerPixel != 1 && h.bitsPerPixel != 2 && h.bitsPerPixel != 4 && h.bitsPerPixel != 8))
        return kNotPcxText;
    if (!KnownLayout(h.bitsPerPixel, h.planes))
        return kCannotReadText;
    if (xMax < xMin || yMax < yMin)
        return kCorruptedText;
    h.width = uint32_t{xMax} - xMin + 1;
    h.height = uint32_t{yMax} - yMin + 1;
    if (uint64_t{h.bytesPerLine} * 8 < uint64_t{h.width} * h.bitsPerPixel)
        return kCorruptedText;
    h.scanlineBytes = size_t{h.planes} * h.bytesPerLine;

    h.endPalette = h.bitsPerPixel == 8 && h.planes == 1;
    h.pixelEnd = size;
    if (h.endPalette) {
        if (size < kHeaderSize + kEndPaletteSize ||
            data[size - kEndPaletteSize] != kEndPaletteMarker)
            return kBadColourMapText;
        h.pixelEnd = size - kEndPaletteSize;
    }
    // Refuse files too short for their pixels before any image is allocated for them.
    const uint64_t needed = uint64_t{h.height} * h.scanlineBytes;
    const uint64_t available = h.pixelEnd - kHeaderSize;
    if (needed > (h.encoding == 1 ? MostDecodedBytes(available) : available))
        return kCorruptedText;
    return nullptr;
}

bool ResolutionIsPlausible(const Header &h) {
    struct Mode {
        uint16_t width, height;
    };
    static constexpr Mode kScreenModes[] = {{320, 200}, {640, 200}, {640, 350}, {640, 480},
                                            {720, 348}, {800, 600}, {1024, 768}};
    if (h.hDpi < 10 || h.vDpi < 10 || h.hDpi > 9600 || h.vDpi > 9600)
        return false;
    if (h.hDpi == h.width && h.vDpi == h.height)
        return false;
    for (const Mode &mode : kScreenModes)
        if (h.hDpi == mode.width && h.vDpi == mode.height)
            return false;
    return true;
}

} // namespace imaging::pcx
