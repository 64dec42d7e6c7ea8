// The caps on a picture's size (kMaxDimension a side, a pixel cap in all), checked before
// anything is allocated, and the one text that names a refused size, so that a file the
// batch tool refuses and an array the Python module refuses read alike.
#ifndef TRIMORA_SIZE_LIMITS_H
#define TRIMORA_SIZE_LIMITS_H

#include <cstdint>
#include <string>

#include "ximage.h"

namespace imaging {

// True when a width × height picture is within both caps.
bool WithinSizeLimits(uint64_t width, uint64_t height, uint64_t maxPixels = kDefaultMaxPixels);

// "image is W × H: over the limit of N pixels a side" or "...: over the 600-megapixel limit".
std::string OverSizeLimitText(uint64_t width, uint64_t height,
                              uint64_t maxPixels = kDefaultMaxPixels);

} // namespace imaging

#endif
