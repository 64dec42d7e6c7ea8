// Placeholder until the decoder lands: refuses every file.
#include "codecs.h"

namespace imaging {

bool DecodePcx(CxImage &image, const uint8_t *, size_t, uint32_t) {
    image.SetLastError("Pcx decoding is not available");
    return false;
}

} // namespace imaging
