// Placeholder until the decoder lands: refuses every file.
#include "codecs.h"

namespace imaging {

bool DecodeGif(CxImage &image, const uint8_t *, size_t, uint32_t) {
    image.SetLastError("Gif decoding is not available");
    return false;
}

} // namespace imaging
