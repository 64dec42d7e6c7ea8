// Fuzz target for the TGA decoder, with a small pixel cap so that huge headers stay
// cheap. Every failure must leave a text; every success a whole image.
#include <cstddef>
#include <cstdint>

#include "codecs.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage image;
    image.SetMaxPixels(uint64_t{1} << 26);
    if (!imaging::DecodeTga(image, data, size, 0)) {
        if (image.GetLastError()[0] == '\0')
            __builtin_trap(); // every failure must say why
        return 0;
    }
    if (!image.IsValid() || (image.GetBpp() != 8 && image.GetBpp() != 24))
        __builtin_trap();
    return 0;
}
