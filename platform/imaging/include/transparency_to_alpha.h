// Keeping an image's transparency through a change of its colour table or depth. A
// transparent index, an alpha palette and the enabled transparent colour of a 24-bit
// image name entries or colours of the pixels as they are now; after a reduction to
// another table they would name the wrong pixels, or none. Held per pixel in the alpha
// channel, the transparency stays with the pixels it belongs to.
#ifndef TRIMORA_IMAGING_TRANSPARENCY_TO_ALPHA_H
#define TRIMORA_IMAGING_TRANSPARENCY_TO_ALPHA_H

#include "ximage.h"

namespace imaging {

// Moves every such transparency into the alpha channel, pixel by pixel (combined with an
// alpha channel already there), and switches it off in the table: no transparent index,
// no alpha palette (its fourth bytes back to 0), the transparent colour disabled (its
// value stays, as the background AlphaStrip flattens against). An alpha channel that
// would be fully opaque, and was not there before, is not made. False only when memory
// runs out; the image is then unchanged.
bool MoveTransparencyToAlpha(CxImage &image);

} // namespace imaging

#endif
