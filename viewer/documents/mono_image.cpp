// The reduction to 1 bit per pixel; see mono_image.h.
#include "mono_image.h"

std::unique_ptr<CxImage> MakeMonoImage(const CxImage &source) {
    auto copy = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    copy->Copy(source, true, true, true);
    copy->DecreaseBpp(1, false, nullptr, 0);
    return copy;
}
