// Draws one decoded GIF image onto the logical screen held by a CxImage.
#ifndef TRIMORA_IMAGING_GIF_FRAME_PAINTER_H
#define TRIMORA_IMAGING_GIF_FRAME_PAINTER_H

#include <cstdint>

#include <gif_lib.h>

#include "ximage.h"

namespace imaging::gifframe {

// Makes `image` the logical screen of `gif` with nothing drawn on it: every pixel
// transparent (an alpha channel of zeros). Used for a frame without pixels.
bool PaintEmptyScreen(GifFileType *gif, CxImage &image);

// Decodes the pixels of the image whose descriptor was just read and draws them at their
// position on the logical screen, clipped to it. The image's colour table (local, else
// global, else a grey ramp) becomes the palette, at 1, 4 or 8 bits as its size allows;
// `transparentIndex` (negative for none) becomes the transparent index. Pixels outside
// the image, or never reached because the data ends early, are transparent. On failure
// gives false with the text on the image.
bool PaintImage(GifFileType *gif, int transparentIndex, CxImage &image);

} // namespace imaging::gifframe

#endif
