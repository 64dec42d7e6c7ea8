// The size caps and their text; see size_limits.h.
#include "size_limits.h"

namespace imaging {

bool WithinSizeLimits(uint64_t width, uint64_t height, uint64_t maxPixels) {
    // Each side is held to kMaxDimension first, so the product cannot overflow.
    return width <= kMaxDimension && height <= kMaxDimension && width * height <= maxPixels;
}

std::string OverSizeLimitText(uint64_t width, uint64_t height, uint64_t maxPixels) {
    std::string size = "image is " + std::to_string(width) + " \u00d7 " + std::to_string(height);
    if (width > kMaxDimension || height > kMaxDimension)
        return size + ": over the limit of " + std::to_string(kMaxDimension) + " pixels a side";
    return size + ": over the " + std::to_string(maxPixels / 1'000'000) + "-megapixel limit";
}

} // namespace imaging
