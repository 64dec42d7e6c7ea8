// Turns decoded PCX scanlines into the image: the depth it gets (1 bit for one-plane
// monochrome, 4 bits for 4 to 16 colours, 8 bits for the 256-colour palette, 24 bits for
// RGB planes, with an alpha plane for a fourth), its colour table, and each row.
#ifndef TRIMORA_PCX_ROWS_H
#define TRIMORA_PCX_ROWS_H

#include <cstddef>
#include <cstdint>

#include "pcx_format.h"
#include "ximage.h"

namespace imaging::pcx {

uint32_t OutputDepth(const Header &header);
bool HasAlphaPlane(const Header &header);

// Fills the colour table of a 1-, 4- or 8-bit image from the header's 16 entries, the
// 256-colour palette at the end of `data`, or the standard colours where the file has
// none.
void FillPalette(CxImage &image, const Header &header, const uint8_t *data, size_t size);

// Converts one decoded scanline (planes × bytesPerLine bytes) into `row`, and into
// `alpha` for four 8-bit planes (null otherwise).
void ConvertScanline(const Header &header, const uint8_t *line, uint8_t *row, uint8_t *alpha);

} // namespace imaging::pcx

#endif
