// Turns stored TGA pixels into the image's rows. Decides the depth the image gets (8 bits
// with a colour table for grey and 8-bit colour-mapped pictures, 24 bits otherwise),
// whether it needs an alpha plane (the descriptor's attribute bits say whether the fourth
// byte of 32-bit pixels and the second byte of 16-bit grey pixels are alpha; 32-bit map
// entries carry alpha of their own), fills the colour table, and converts one row at a
// time in the file's left-to-right order.
#ifndef TRIMORA_TGA_ROWS_H
#define TRIMORA_TGA_ROWS_H

#include <cstdint>
#include <vector>

#include "tga_format.h"
#include "ximage.h"

namespace imaging::tga {

class RowWriter {
  public:
    // Reads the colour map, whose bytes ReadHeader has found present in `data`.
    RowWriter(const Header &header, const uint8_t *data);

    uint32_t Depth() const;
    bool NeedsAlphaPlane() const;
    // The colour table of an 8-bit image: the grey ramp, or the colour map placed so that
    // a stored index is the palette index.
    void FillPalette(CxImage &image) const;
    // Converts the header's width of stored pixels into `row`, and into `alpha` when the
    // image has an alpha plane (null otherwise).
    void WriteRow(const uint8_t *stored, uint8_t *row, uint8_t *alpha) const;

  private:
    // The map entry a stored index names; opaque black for an index outside the map.
    RGBQUAD MapEntry(uint32_t index) const;

    const Header &header_;
    bool mapHasAlpha_ = false;
    std::vector<RGBQUAD> map_; // alpha in rgbReserved, 255 for entries without any
};

} // namespace imaging::tga

#endif
