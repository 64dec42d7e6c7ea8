// Run-length decoding of 4 and 8-bit DIBs (RLE4, RLE8) into an image already created at
// the DIB's size and depth. Private to the DIB reader.
#ifndef TRIMORA_IMAGING_BMP_RLE_H
#define TRIMORA_IMAGING_BMP_RLE_H

#include <cstddef>
#include <cstdint>

#include "ximage.h"

namespace imaging::bmp {

// Decodes the run-length stream of `size` bytes into the bottom-up rows of `image`
// (4 or 8 bits). Pixels of a run that reaches past the right edge are dropped; a stream
// that ends early, with or without its end-of-bitmap escape, leaves the rest as decoded.
// Fails for a delta that moves outside the image, for pixels after the last row and for
// an index at or above `colourCount`.
bool DecodeRle(CxImage &image, const uint8_t *data, size_t size, uint32_t colourCount);

} // namespace imaging::bmp

#endif
