// Fuzz target for the JPEG 2000 family decoder (JP2, code streams, PGX, PNM, Sun raster).
// The pixel cap is smaller than other targets' because OpenJPEG holds four bytes per
// sample of every component while it decodes: 4 megapixels keep a bomb under 64 MB.
// Every failure must leave a text; every success a whole image of a depth the object
// holds.
#include <cstddef>
#include <cstdint>

#include "codecs.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage image;
    image.SetMaxPixels(uint64_t{1} << 22);
    if (!imaging::DecodeJasperFamily(image, data, size, 0)) {
        if (image.GetLastError()[0] == '\0')
            __builtin_trap(); // every failure must say why
        return 0;
    }
    const uint32_t bpp = image.GetBpp();
    if (!image.IsValid() || (bpp != 1 && bpp != 8 && bpp != 24))
        __builtin_trap();
    if (image.AlphaIsValid() && bpp == 1)
        __builtin_trap();
    return 0;
}
