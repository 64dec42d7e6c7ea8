// Colour-depth reduction by nearest colour, one pass over the pixels. For the reduction
// to black and white every colour is decided by R + G + B >= 383 (the same as "nearer to
// white than to black" by squared distance), with no division or floating point per
// pixel; palette images are decided once per colour-table entry.
#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "transparency_to_alpha.h"
#include "ximage.h"

namespace {

uint32_t SquaredDistance(const RGBQUAD &a, const RGBQUAD &b) {
    int dr = a.rgbRed - b.rgbRed;
    int dg = a.rgbGreen - b.rgbGreen;
    int db = a.rgbBlue - b.rgbBlue;
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

uint8_t Nearest(const RGBQUAD &colour, const RGBQUAD *palette, uint32_t entries) {
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t d = SquaredDistance(colour, palette[i]);
        if (d < bestDistance) { // strict: the lower index wins a tie
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// Packs one row of target indices into `out` at `bpp` bits per pixel.
void PackIndex(uint8_t *out, uint32_t x, uint32_t bpp, uint8_t index) {
    if (bpp == 8) {
        out[x] = index;
    } else if (bpp == 4) {
        out[x >> 1] |= (x & 1) ? index : static_cast<uint8_t>(index << 4);
    } else {
        out[x >> 3] |= static_cast<uint8_t>((index & 1) << (7 - (x & 7)));
    }
}

// One row of 24-bit pixels to black (0) and white (1) bits by R + G + B >= 383; `out`
// starts zeroed.
void RowToBlackAndWhite(const uint8_t *in, uint8_t *out, uint32_t width) {
    uint32_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels (48 bytes) at a time. Instead of sorting the bytes into channels,
    // the sum of every three neighbouring bytes is formed at each of the 48 positions and
    // only every third one, where a pixel starts, is kept. The last load reads two bytes
    // past the sixteenth pixel, so a seventeenth must follow in the row.
    static constexpr std::array<uint8_t, 256> kReversed = [] {
        std::array<uint8_t, 256> table{};
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned bit = 0; bit < 8; ++bit)
                if (i & (1u << bit))
                    table[i] = static_cast<uint8_t>(table[i] | (0x80u >> bit));
        return table;
    }();
    const auto sumsAtLeast383 = [](const uint8_t *p) -> uint64_t {
        const __m128i zero = _mm_setzero_si128();
        const __m128i limit = _mm_set1_epi16(382);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2));
        const __m128i low =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                          _mm_unpacklo_epi8(c, zero));
        const __m128i high =
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                          _mm_unpackhi_epi8(c, zero));
        const __m128i white =
            _mm_packs_epi16(_mm_cmpgt_epi16(low, limit), _mm_cmpgt_epi16(high, limit));
        return static_cast<uint32_t>(_mm_movemask_epi8(white));
    };
    // Bits 0, 3, ..., 21 (the starts of eight pixels) gathered into bits 0 to 7.
    const auto everyThird = [](uint64_t bits) -> unsigned {
        bits &= 0x249249;
        bits = (bits | (bits >> 2)) & 0x0C30C3;
        bits = (bits | (bits >> 4)) & 0x00F00F;
        return static_cast<unsigned>((bits | (bits >> 8)) & 0xFF);
    };
    for (; x + 17 <= width; x += 16, in += 48) {
        const uint64_t starts =
            sumsAtLeast383(in) | sumsAtLeast383(in + 16) << 16 | sumsAtLeast383(in + 32) << 32;
        // The first pixel goes to the most significant bit.
        out[x >> 3] = kReversed[everyThird(starts)];
        out[(x >> 3) + 1] = kReversed[everyThird(starts >> 24)];
    }
#endif
    for (; x + 8 <= width; x += 8, in += 24) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) {
            const uint8_t *p = in + 3 * k;
            byte = (byte << 1) | (p[0] + p[1] + p[2] >= 383 ? 1u : 0u);
        }
        out[x >> 3] = static_cast<uint8_t>(byte);
    }
    for (; x < width; ++x, in += 3)
        PackIndex(out, x, 1, in[0] + in[1] + in[2] >= 383 ? 1 : 0);
}

} // namespace

bool CxImage::DecreaseBpp(uint32_t bpp, bool /*errorDiffusion*/, const RGBQUAD *palette,
                          uint32_t /*clrImportant*/) {
    if (pixels_ == nullptr)
        return false;
    if (bpp == bpp_)
        return true;
    if ((bpp != 1 && bpp != 4 && bpp != 8) || bpp > bpp_)
        return false;

    const uint32_t entries = 1u << bpp;
    RGBQUAD targetPalette[256];
    if (palette != nullptr) {
        std::memcpy(targetPalette, palette, entries * sizeof(RGBQUAD));
    } else {
        for (uint32_t i = 0; i < entries; ++i) {
            auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
            targetPalette[i] = RGBQUAD{level, level, level, 0};
        }
    }
    const bool blackAndWhite = palette == nullptr && bpp == 1;
    // A transparent index, an alpha palette or a transparent colour would name entries or
    // colours of the old pixels; as alpha they stay with the pixels they belong to.
    if (!imaging::MoveTransparencyToAlpha(*this))
        return false;

    CxImage reduced;
    reduced.SetMaxPixels(UINT64_MAX); // this image already passed its cap
    if (reduced.Create(width_, height_, bpp, type_) == nullptr) {
        SetLastError(reduced.GetLastError());
        return false;
    }
    std::memcpy(reduced.palette_, targetPalette, entries * sizeof(RGBQUAD));

    if (bpp_ <= 8) {
        // Each source colour is decided once.
        uint8_t map[256];
        for (uint32_t i = 0; i < GetNumColors(); ++i)
            map[i] = blackAndWhite
                         ? (palette_[i].rgbRed + palette_[i].rgbGreen + palette_[i].rgbBlue >= 383)
                         : Nearest(palette_[i], targetPalette, entries);
        for (uint32_t y = 0; y < height_; ++y) {
            uint8_t *out = reduced.GetRow(y);
            for (uint32_t x = 0; x < width_; ++x)
                PackIndex(out, x, bpp, map[GetPixelIndex(x, y)]);
        }
    } else if (blackAndWhite) {
        for (uint32_t y = 0; y < height_; ++y)
            RowToBlackAndWhite(GetRow(y), reduced.GetRow(y), width_);
    } else {
        for (uint32_t y = 0; y < height_; ++y) {
            const uint8_t *in = GetRow(y);
            uint8_t *out = reduced.GetRow(y);
            for (uint32_t x = 0; x < width_; ++x, in += 3)
                PackIndex(out, x, bpp,
                          Nearest(RGBQUAD{in[0], in[1], in[2], 0}, targetPalette, entries));
        }
    }

    // The new pixels and table take the place of the old; alpha, resolution and type stay.
    std::free(pixels_);
    pixels_ = reduced.pixels_;
    reduced.pixels_ = nullptr;
    bpp_ = bpp;
    stride_ = reduced.stride_;
    std::memcpy(palette_, targetPalette, entries * sizeof(RGBQUAD));
    return true;
}
