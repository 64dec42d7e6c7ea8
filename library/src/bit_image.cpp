// The working copy's life (made from a record with 1 for dark, put back into it) and the
// release of a record.
#include <cstdlib>
#include <cstring>

#include "bit_image.h"

TR_WorkingCopy MakeWorkingCopy(const TR_BitImage *image) {
    TR_WorkingCopy copy{image->height, image->width, image->stride, image->byteCount, nullptr};
    size_t bytes = static_cast<size_t>(image->byteCount);
    // Every byte is written below, so there is nothing to zero.
    copy.bits = static_cast<unsigned char *>(std::malloc(bytes > 0 ? bytes : 1));
    if (copy.bits == nullptr)
        return copy;
    if (image->zeroIsBlack) {
        // All eight bits of every byte, fill bits included: the result's fill bits are the
        // complements of the input's.
        for (size_t i = 0; i < bytes; ++i)
            copy.bits[i] = static_cast<unsigned char>(~image->bits[i]);
    } else if (bytes > 0) {
        std::memcpy(copy.bits, image->bits, bytes);
    }
    return copy;
}

void StoreWorkingCopy(TR_BitImage *image, TR_WorkingCopy *copy) {
    if (image->byteCount > 0)
        std::memcpy(image->bits, copy->bits, static_cast<size_t>(image->byteCount));
    std::free(copy->bits);
    copy->bits = nullptr;
    image->zeroIsBlack = 0;
}

void FreeBitImage(TR_BitImage *image) {
    if (image == nullptr)
        return;
    std::free(image->bits);
    std::free(image);
}
