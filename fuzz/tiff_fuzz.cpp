// Fuzz target for the TIFF decoder: the first page and the second, with a small pixel cap
// so that huge headers stay cheap.
#include <cstddef>
#include <cstdint>

#include "codecs.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (uint32_t page : {0u, 1u}) {
        CxImage image;
        image.SetMaxPixels(uint64_t{1} << 26);
        if (!imaging::DecodeTiff(image, data, size, page) && image.GetLastError()[0] == '\0')
            __builtin_trap(); // every failure must say why
    }
    return 0;
}
