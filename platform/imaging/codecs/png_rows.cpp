// Row reshaping for the PNG decoder; see png_rows.h.
#include "png_rows.h"

namespace imaging::pngrows {

void WidenTwoBitRow(uint8_t *row, uint32_t width, uint8_t scale) {
    auto twoBit = [row](uint32_t x) {
        return static_cast<uint8_t>((row[x >> 2] >> (6 - 2 * (x & 3))) & 3);
    };
    // Backwards, a pair of pixels at a time: output byte j is written only after both its
    // source pixels are read, and every source byte still needed lies before j.
    for (uint32_t j = (width + 1) / 2; j-- > 0;) {
        uint32_t x = 2 * j;
        uint8_t left = static_cast<uint8_t>(twoBit(x) * scale);
        uint8_t right = x + 1 < width ? static_cast<uint8_t>(twoBit(x + 1) * scale) : 0;
        row[j] = static_cast<uint8_t>(left << 4 | right);
    }
}

void SplitGreyAlpha(const uint8_t *source, const Placement &place, uint8_t *row, uint8_t *alpha) {
    for (uint32_t i = 0, x = place.firstX; i < place.count; ++i, x += place.stepX) {
        row[x] = source[2 * i];
        alpha[x] = source[2 * i + 1];
    }
}

void SplitBgra(const uint8_t *source, const Placement &place, uint8_t *row, uint8_t *alpha) {
    for (uint32_t i = 0, x = place.firstX; i < place.count; ++i, x += place.stepX) {
        const uint8_t *pixel = source + 4 * static_cast<size_t>(i);
        uint8_t *target = row + 3 * static_cast<size_t>(x);
        target[0] = pixel[0];
        target[1] = pixel[1];
        target[2] = pixel[2];
        alpha[x] = pixel[3];
    }
}

} // namespace imaging::pngrows
