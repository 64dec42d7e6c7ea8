// Fuzz target for the JPEG decoder, with a small pixel cap so that huge declared frames
// stay cheap. Every failure must leave a text.
#include <cstddef>
#include <cstdint>

#include "codecs.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage image;
    image.SetMaxPixels(uint64_t{1} << 26);
    if (!imaging::DecodeJpeg(image, data, size, 0) && image.GetLastError()[0] == '\0')
        __builtin_trap();
    return 0;
}
