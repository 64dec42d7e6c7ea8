// Fuzz target for the BMP decoder (file header, bitmap array or bare info header), with a small
// pixel cap so that huge claimed sizes stay cheap. A success must leave a picture; a failure must
// say why.
#include <cstddef>
#include <cstdint>

#include "codecs.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (uint32_t frame : {0u, 1u}) {
        CxImage image;
        image.SetMaxPixels(uint64_t{1} << 26);
        if (imaging::DecodeBmp(image, data, size, frame)) {
            if (!image.IsValid() || image.GetRow(image.GetHeight() - 1) == nullptr)
                __builtin_trap();
        } else if (image.GetLastError()[0] == '\0') {
            __builtin_trap();
        }
    }
    return 0;
}
