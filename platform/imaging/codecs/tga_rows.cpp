// Conversion of stored TGA pixels (little-endian 15/16-bit X1R5G5B5, blue-green-red
// 24-bit, blue-green-red-alpha 32-bit, 8/16-bit map indices, grey and grey-alpha) into
// the image's rows.
#include "tga_rows.h"

#include <cstring>

namespace imaging::tga {
namespace {

uint8_t Expand5(uint32_t v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

// A 15- or 16-bit pixel or map entry, opaque: the top bit is not read as alpha.
RGBQUAD From16(const uint8_t *p) {
    const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
    RGBQUAD c = MakeRGBQuad(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    c.rgbReserved = 255;
    return c;
}

RGBQUAD ReadEntry(const uint8_t *p, uint32_t bits) {
    switch (bits) {
    case 15:
    case 16:
        return From16(p);
    case 24:
        return RGBQUAD{p[0], p[1], p[2], 255};
    default:
        return RGBQUAD{p[0], p[1], p[2], p[3]};
    }
}

void Put24(uint8_t *out, RGBQUAD c) {
    out[0] = c.rgbBlue;
    out[1] = c.rgbGreen;
    out[2] = c.rgbRed;
}

} // namespace

RowWriter::RowWriter(const Header &header, const uint8_t *data) : header_(header) {
    if (header.colourMapType != 1 || header.kind != Kind::ColourMapped)
        return;
    const uint8_t *entry = data + header.mapOffset;
    map_.reserve(header.mapLength);
    for (uint32_t i = 0; i < header.mapLength; ++i, entry += header.mapEntryBytes) {
        RGBQUAD c = ReadEntry(entry, header.mapEntryBits);
        if (header.mapEntryBits != 32)
            c.rgbReserved = 255;
        map_.push_back(c);
    }
    // The descriptor's attribute bits describe the stored pixels, which here are indices,
    // so 32-bit entries speak for themselves: their fourth byte is alpha unless it is the
    // same throughout (all opaque, or all zero from writers that leave it unset).
    if (header.mapEntryBits == 32) {
        bool anyTransparent = false;
        bool anyVisible = false;
        for (const RGBQUAD &c : map_) {
            anyTransparent = anyTransparent || c.rgbReserved != 255;
            anyVisible = anyVisible || c.rgbReserved != 0;
        }
        mapHasAlpha_ = anyTransparent && anyVisible;
        if (!mapHasAlpha_)
            for (RGBQUAD &c : map_)
                c.rgbReserved = 255;
    }
}

uint32_t RowWriter::Depth() const {
    if (header_.kind == Kind::Grey ||
        (header_.kind == Kind::ColourMapped && header_.pixelBits == 8))
        return 8;
    return 24;
}

bool RowWriter::NeedsAlphaPlane() const {
    switch (header_.kind) {
    case Kind::ColourMapped:
        return header_.pixelBits == 16 && mapHasAlpha_;
    case Kind::TrueColour:
        // The single attribute bit of 16-bit pixels began as the Targa boards' overlay
        // bit; writers disagree on what it means (some store it inverted), so those
        // pixels are read as plain colour.
        return header_.pixelBits == 32 && header_.attributeBits > 0;
    case Kind::Grey:
        return header_.pixelBits == 16 && header_.attributeBits > 0;
    }
    return false;
}

RGBQUAD RowWriter::MapEntry(uint32_t index) const {
    const uint32_t first = header_.mapFirst;
    if (index < first || index - first >= map_.size())
        return RGBQUAD{0, 0, 0, 255};
    return map_[index - first];
}

void RowWriter::FillPalette(CxImage &image) const {
    if (header_.kind != Kind::ColourMapped) {
        image.SetGrayPalette();
        return;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        RGBQUAD c = MapEntry(i);
        if (!mapHasAlpha_)
            c.rgbReserved = 0;
        image.SetPaletteColor(i, c);
    }
    image.AlphaPaletteEnable(mapHasAlpha_);
}

void RowWriter::WriteRow(const uint8_t *stored, uint8_t *row, uint8_t *alpha) const {
    const uint32_t width = header_.width;
    const uint32_t step = header_.pixelBytes;
    if (Depth() == 8 && header_.pixelBits == 8) {
        std::memcpy(row, stored, width);
        return;
    }
    for (uint32_t x = 0; x < width; ++x, stored += step) {
        if (header_.kind == Kind::Grey) { // 16 bits: grey, then alpha
            row[x] = stored[0];
            if (alpha != nullptr)
                alpha[x] = stored[1];
            continue;
        }
        RGBQUAD c = header_.kind == Kind::ColourMapped
                        ? MapEntry(stored[0] | (uint32_t{stored[1]} << 8))
                        : ReadEntry(stored, header_.pixelBits);
        Put24(row + size_t{x} * 3, c);
        if (alpha != nullptr)
            alpha[x] = c.rgbReserved;
    }
}

} // namespace imaging::tga
