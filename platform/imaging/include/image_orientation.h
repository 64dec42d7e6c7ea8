// Turning a decoded picture upright by the orientation its file states (TIFF Orientation,
// EXIF Orientation), for callers that want pages the right way up. Loading itself keeps
// the picture as stored.
#ifndef TRIMORA_IMAGE_ORIENTATION_H
#define TRIMORA_IMAGE_ORIENTATION_H

#include <cstdint>

#include "ximage.h"

namespace imaging {

// Rotates and mirrors the pixels (and the alpha channel) so that the picture stands as
// GetOrientation() says it should be shown, swaps the horizontal and vertical resolution
// for quarter turns, and records orientation 1. Does nothing for orientation 1. False,
// with the image unchanged and the reason in GetLastError(), when memory runs out.
bool ApplyOrientation(CxImage &image);

// What ApplyOrientation does for an orientation, for messages: "nothing", "turned 90
// degrees clockwise", "mirrored left to right", ...
const char *OrientationName(uint16_t orientation);

} // namespace imaging

#endif
