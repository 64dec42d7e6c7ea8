// Colour tables and row conversion for PCX pictures. Planar pictures keep one plane after
// the other within a scanline: a pixel's bit (or byte) of plane p lies p × bytesPerLine
// bytes further on.
#include "pcx_rows.h"

#include <cstring>

namespace imaging::pcx {
namespace {

// The EGA's sixteen standard colours, for 16-colour files that carry no palette.
constexpr uint8_t kEgaColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
// CGA's bright cyan-magenta-white palette over black, for 4-colour files without one.
constexpr uint8_t kCgaColours[4][3] = {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}};

bool AllZero(const uint8_t *bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void SetEntries(CxImage &image, const uint8_t (*colours)[3], uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        image.SetPaletteColor(i, MakeRGBQuad(colours[i][0], colours[i][1], colours[i][2]));
}

void SetRgbTriples(CxImage &image, const uint8_t *triples, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, triples += 3)
        image.SetPaletteColor(i, MakeRGBQuad(triples[0], triples[1], triples[2]));
}

void SetNibble(uint8_t *row, uint32_t x, uint32_t value) {
    row[x / 2] |= static_cast<uint8_t>(x % 2 ? value : value << 4);
}

} // namespace

uint32_t OutputDepth(const Header &h) {
    if (h.bitsPerPixel == 8)
        return h.planes == 1 ? 8 : 24;
    if (h.bitsPerPixel == 1 && h.planes == 1)
        return 1;
    return 4;
}

bool HasAlphaPlane(const Header &h) {
    return h.bitsPerPixel == 8 && h.planes == 4;
}

void FillPalette(CxImage &image, const Header &h, const uint8_t *data, size_t size) {
    switch (OutputDepth(h)) {
    case 1: // monochrome: 0 is black, 1 is white, whatever the header holds
        image.SetPaletteColor(0, MakeRGBQuad(0, 0, 0));
        image.SetPaletteColor(1, MakeRGBQuad(255, 255, 255));
        break;
    case 8:
        SetRgbTriples(image, data + size - kEndPaletteSize + 1, 256);
        break;
    case 4: {
        // Version 3 files say they carry no palette; an all-black header palette is
        // as good as none.
        const uint8_t *header = data + kHeaderPaletteOffset;
        const bool none = h.version == 3 || AllZero(header, 48);
        if (!none)
            SetRgbTriples(image, header, 16);
        else if (h.bitsPerPixel == 2)
            SetEntries(image, kCgaColours, 4);
        else
            SetEntries(image, kEgaColours, 16);
        break;
    }
    default:
        break;
    }
}

void ConvertScanline(const Header &h, const uint8_t *line, uint8_t *row, uint8_t *alpha) {
    const uint32_t width = h.width;
    const size_t plane = h.bytesPerLine;
    if (h.planes == 1 && h.bitsPerPixel != 2) { // 1, 4 and 8 bits are stored as held
        const size_t bits = size_t{width} * h.bitsPerPixel;
        std::memcpy(row, line, (bits + 7) / 8);
        if (bits % 8 != 0) // clear what follows the last pixel
            row[bits / 8] &= static_cast<uint8_t>(0xFF00 >> (bits % 8));
        return;
    }
    if (h.bitsPerPixel == 8) {
        for (uint32_t x = 0; x < width; ++x, row += 3) {
            row[0] = line[2 * plane + x];
            row[1] = line[plane + x];
            row[2] = line[x];
        }
        if (alpha != nullptr)
            std::memcpy(alpha, line + 3 * plane, width);
        return;
    }
    std::memset(row, 0, (size_t{width} + 1) / 2);
    if (h.bitsPerPixel == 2) {
        for (uint32_t x = 0; x < width; ++x)
            SetNibble(row, x, (line[x / 4] >> (6 - 2 * (x % 4))) & 3u);
        return;
    }
    for (uint32_t x = 0; x < width; ++x) { // one bit in each of 2 to 4 planes
        const uint32_t shift = 7 - x % 8;
        uint32_t value = 0;
        for (uint32_t p = 0; p < h.planes; ++p)
            value |= ((line[p * plane + x / 8] >> shift) & 1u) << p;
        SetNibble(row, x, value);
    }
}

} // namespace imaging::pcx
