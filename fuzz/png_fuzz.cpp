// Fuzz target for the PNG decoder, with a small pixel cap so that huge declared images
// stay cheap. Every failure must leave a text; every success must hold the pixels it
// claims (the alpha plane included), which the sum over all rows touches.
#include <cstddef>
#include <cstdint>

#include "codecs.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage image;
    image.SetMaxPixels(uint64_t{1} << 26);
    if (!imaging::DecodePng(image, data, size, 0)) {
        if (image.GetLastError()[0] == '\0')
            __builtin_trap();
        return 0;
    }
    unsigned sum = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        const uint8_t *alpha = image.AlphaGetRow(y);
        sum += image.GetRow(y)[image.GetEffWidth() - 1];
        if (alpha != nullptr)
            sum += alpha[image.GetWidth() - 1];
    }
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
