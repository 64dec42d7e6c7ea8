// Fuzz target for rebuilding an image from a packed DIB handed over in a global memory
// block (the block a caller or the border library gives us is untrusted). The input bytes
// become the block; a BMP file's 14-byte file header, when present, is skipped so that
// BMP test suites serve as seeds. A block that is accepted is turned back into a DIB,
// which must be accepted again and give the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "globalmem.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
        data += 14;
        size -= 14;
    }
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (block == nullptr)
        return 0;
    if (size > 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    CxImage image;
    image.SetMaxPixels(1u << 26); // keeps huge but valid headers cheap
    if (image.CreateFromHANDLE(block)) {
        HGLOBAL again = image.CopyToHandle();
        CxImage back;
        back.SetMaxPixels(1u << 26);
        if (again == nullptr || !back.CreateFromHANDLE(again) ||
            back.GetSizeOfPixels() != image.GetSizeOfPixels() ||
            std::memcmp(back.GetRow(0), image.GetRow(0), image.GetSizeOfPixels()) != 0)
            std::abort(); // a DIB of our own making must come back unchanged
        GlobalFree(again);
    } else if (image.IsValid() || image.GetHeight() != 0) {
        std::abort(); // a refused block must leave the image empty
    }
    GlobalFree(block);
    return 0;
}
