// Decoding of the bitmaps embedded in metafile records.
#include "metafile_dib.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace imaging::metafile {

namespace {

// Bitmaps inside metafiles are icons, logos and scanned figures; anything beyond this is
// refused rather than allocated on a hostile file's word.
constexpr uint64_t kMaxDibPixels = uint64_t{1} << 25;
// Together with kMaxDibPixels (2^25), this bounds each side to 65536 and the whole bitmap to about
// 33.5 million pixels before anything is allocated.
constexpr int32_t kMaxDibDimension = 1 << 16;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Filled by ParseHeader. The colours, entrySize, masksBytes and masks fields tell DecodeDib where
// the colour table begins and how to unpack each pixel.
struct DibHeader {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0; // negative: rows top-down
    uint32_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t colours = 0;    // colour-table entries present
    uint32_t entrySize = 4;  // bytes per entry
    uint32_t masksBytes = 0; // bit-field masks after a 40-byte header
    std::array<uint32_t, 3> masks{};
};

// Accepts a 12-byte core header or an info header of 40 bytes or more. It rejects bad sizes,
// unsupported depth and compression pairs, and masks that are not present. It normalises the
// colour count and, for 16 and 32 bits, fills in default masks.
bool ParseHeader(ByteView info, bool paletteIndices, DibHeader &h) {
    h.headerSize = info.U32(0);
    // The core header stores unsigned 16-bit width and height, so its rows are always bottom-up,
    // and its colour entries are 3 bytes with no fourth byte.
    if (h.headerSize == 12) {
        if (!info.Has(0, 12))
            return false;
        h.width = info.U16(4);
        h.height = info.U16(6);
        h.bitCount = info.U16(10);
        h.entrySize = 3;
    } else if (h.headerSize >= 40 && info.Has(0, h.headerSize)) {
        h.width = info.S32(4);
        h.height = info.S32(8);
        h.bitCount = info.U16(14);
        h.compression = info.U32(16);
        h.colours = info.U32(32);
    } else {
        return false;
    }
    if (h.width <= 0 || h.width > kMaxDibDimension || h.height == 0 ||
        h.height < -kMaxDibDimension || h.height > kMaxDibDimension)
        return false;
    // The height is widened to 64 bits before it is negated. For example, 8192 × 4096 equals the
    // cap exactly and passes, while one more row fails.
    const uint64_t height = static_cast<uint64_t>(h.height < 0 ? -int64_t{h.height} : h.height);
    if (static_cast<uint64_t>(h.width) * height > kMaxDibPixels)
        return false;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (h.compression != kBiRgb)
            return false;
        break;
    case 16:
    case 32:
        if (h.compression != kBiRgb && h.compression != kBiBitfields)
            return false;
        break;
    default:
        return false;
    }
    // A count of zero, or one larger than the depth allows, becomes the full table: an 8-bit
    // bitmap with colours 0 gets 256 entries. For deeper bitmaps, up to 256 optional entries are
    // allowed.
    if (h.bitCount <= 8) {
        const uint32_t full = 1u << h.bitCount;
        if (h.colours == 0 || h.colours > full)
            h.colours = full;
    } else if (h.colours > 256) {
        return false;
    }
    // Palette-index tables hold 16-bit entries, which overrides both the 4-byte and the 3-byte
    // entry size.
    if (paletteIndices)
        h.entrySize = 2;
    // After a 40-byte header, the three masks follow the header and are counted in masksBytes,
    // which moves the colour table and the rows past them. A header of 52 bytes or more already
    // contains the masks at offset 40, so masksBytes stays 0.
    if (h.compression == kBiBitfields) {
        size_t at = 40;
        if (h.headerSize == 40) {
            h.masksBytes = 12;
            if (!info.Has(40, 12))
                return false;
        } else if (h.headerSize < 52) {
            return false;
        }
        h.masks = {info.U32(at), info.U32(at + 4), info.U32(at + 8)};
    } else if (h.bitCount == 16) {
        // Without bit fields, 16-bit pixels default to 5-5-5 and 32-bit pixels to 8-8-8.
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (h.bitCount == 32) {
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    return true;
}

// Scales the bits under `mask` in `value` to 0..255.
struct MaskField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // shift counts the zero bits below the mask and max is the field's largest value: mask 0x03E0
    // gives shift 5 and max 31. A zero mask returns early, because the loop would never end.
    explicit MaskField(uint32_t m) : mask(m) {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        max = mask >> shift;
    }
    uint32_t operator()(uint32_t value) const {
        if (max == 0)
            return 0;
        // Rounds to the nearest value: a 5-bit field of 31 gives (31*255+15)/31 = 255, and a field
        // of 16 gives 4095/31 = 132.
        return (((value & mask) >> shift) * 255u + max / 2) / max;
    }
};

} // namespace

QImage DecodeDib(ByteView info, ByteView bits, bool paletteIndices, bool keepAlpha,
                 bool *bottomUp) {
    DibHeader h;
    if (!ParseHeader(info, paletteIndices, h))
        return QImage();
    const uint32_t width = static_cast<uint32_t>(h.width);
    const bool topDown = h.height < 0;
    if (bottomUp != nullptr)
        *bottomUp = !topDown;
    const uint32_t height = static_cast<uint32_t>(topDown ? -int64_t{h.height} : h.height);
    // Rows are padded to whole 4-byte words. A width of 3 at 24 bits gives (72+31)/32 = 3 words,
    // which is 12 bytes.
    const uint64_t stride = ((uint64_t{width} * h.bitCount + 31) / 32) * 4;
    // Every row must fit in `bits` before any pixel is read; the 64-bit product cannot overflow
    // under the size caps.
    if (stride * height > bits.size())
        return QImage();

    std::array<QRgb, 256> table{};
    if (h.bitCount <= 8) {
        const size_t tableAt = size_t{h.headerSize} + h.masksBytes;
        // Using last avoids dividing by zero for a one-entry table. The ramp spans 0 to 255: two
        // entries give black and white.
        const uint32_t last = h.colours > 1 ? h.colours - 1 : 1;
        for (uint32_t i = 0; i < h.colours; ++i) {
            const size_t at = tableAt + size_t{i} * h.entrySize;
            if (paletteIndices || !info.Has(at, h.entrySize)) {
                const int grey = static_cast<int>(i * 255 / last);
                table[i] = qRgb(grey, grey, grey);
            } else {
                // Each entry is stored blue, green, red; a fourth byte, if present, is ignored.
                table[i] = qRgb(info.U8(at + 2), info.U8(at + 1), info.U8(at));
            }
        }
    }

    const bool alpha = keepAlpha && h.bitCount == 32;
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const MaskField red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (uint32_t row = 0; row < height; ++row) {
        // Bottom-up files store the last picture row first, so output row 0 reads source row
        // height-1.
        const uint32_t sourceRow = topDown ? row : height - 1 - row;
        const uint8_t *src = bits.data() + stride * sourceRow;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(static_cast<int>(row)));
        for (uint32_t x = 0; x < width; ++x) {
            switch (h.bitCount) {
            case 1:
                // The most significant bit is the leftmost pixel; for 4 bits the high nibble comes
                // first.
                dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1u];
                break;
            case 4:
                dst[x] = table[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu];
                break;
            case 8:
                dst[x] = table[src[x]];
                break;
            case 16: {
                const uint32_t v = static_cast<uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
                dst[x] = qRgb(static_cast<int>(red(v)), static_cast<int>(green(v)),
                              static_cast<int>(blue(v)));
                break;
            }
            case 24:
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default: {
                const uint8_t *p = src + 4 * x;
                const uint32_t v = static_cast<uint32_t>(p[0]) | (uint32_t{p[1]} << 8) |
                                   (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
                int r = static_cast<int>(red(v)), g = static_cast<int>(green(v)),
                    b = static_cast<int>(blue(v));
                if (alpha) {
                    const int a = p[3];
                    // Each colour channel is clamped to alpha so that the premultiplied format's
                    // rule, colour never above alpha, holds for any input.
                    dst[x] = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
                } else {
                    dst[x] = qRgb(r, g, b);
                }
                break;
            }
            }
        }
    }
    return image;
}

// Finds where the rows start by adding the header, the mask bytes and the colour table. An 8-bit
// bitmap with a 40-byte header and 256 four-byte entries starts its rows at 1064.
QImage DecodePackedDib(ByteView packed, bool paletteIndices, bool *bottomUp) {
    DibHeader h;
    if (!ParseHeader(packed, paletteIndices, h))
        return QImage();
    const uint64_t tableBytes = uint64_t{h.colours} * h.entrySize;
    const uint64_t bitsAt = uint64_t{h.headerSize} + h.masksBytes + tableBytes;
    // A table that claims more bytes than the block holds makes the whole bitmap fail rather than
    // read past it.
    if (bitsAt > packed.size())
        return QImage();
    const size_t offset = static_cast<size_t>(bitsAt);
    return DecodeDib(packed.Sub(0, offset), packed.From(offset), paletteIndices, false, bottomUp);
}

// For example, in a bottom-up image 100 rows high, a source rectangle with y 10 and height 20
// becomes y 70 from the top.
QRectF DibSourceRect(const QImage &image, bool bottomUp, double x, double y, double width,
                     double height) {
    if (bottomUp)
        y = image.height() - y - height;
    return QRectF(x, y, width, height);
}

} // namespace imaging::metafile
