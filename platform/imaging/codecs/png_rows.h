// Row reshaping for the PNG decoder, where libpng's output does not match the image
// object's layout: 2-bit pixels widened to 4 bits, and pixels with an alpha sample split
// into colour (or grey) and the separate alpha plane, at Adam7 positions when the file is
// interlaced.
#ifndef TRIMORA_PNG_ROWS_H
#define TRIMORA_PNG_ROWS_H

#include <cstddef>
#include <cstdint>

namespace imaging::pngrows {

// Widens `width` 2-bit pixels at the start of `row` to 4 bits in place. Each value v
// becomes v × `scale` (1 keeps palette indices, 5 maps grey levels onto a 16-step ramp).
// The row must hold (width + 1) / 2 bytes.
void WidenTwoBitRow(uint8_t *row, uint32_t width, uint8_t scale);

// Where the pixels of one transformed row go: `count` pixels to x = firstX, firstX + stepX…
struct Placement {
    uint32_t firstX;
    uint32_t stepX;
    uint32_t count;
};

// Splits grey+alpha pairs into the 8-bit row and the alpha row.
void SplitGreyAlpha(const uint8_t *source, const Placement &place, uint8_t *row, uint8_t *alpha);
// Splits blue, green, red, alpha quadruples into the 24-bit row and the alpha row.
void SplitBgra(const uint8_t *source, const Placement &place, uint8_t *row, uint8_t *alpha);

} // namespace imaging::pngrows

#endif
