// What the JP2 header box ("jp2h") of a JP2 file says beyond what OpenJPEG reports: the
// bit depth the image header box promises, and the resolution.
#ifndef TRIMORA_JP2_HEADER_BOX_H
#define TRIMORA_JP2_HEADER_BOX_H

#include <cstddef>
#include <cstdint>

namespace imaging::jasper {

struct Jp2HeaderBox {
    // The image header's bits-per-component byte: (precision - 1) | sign << 7 shared by
    // every component, or 255 when the components differ.
    uint8_t bitsPerComponent = 255;
    bool hasResolution = false;
    int32_t xDpi = 0;
    int32_t yDpi = 0;
    // The contiguous code stream box ("jp2c"), when the walk reached it; null otherwise.
    const uint8_t *codeStream = nullptr;
    size_t codeStreamSize = 0;
};

// Reads the JP2 header box of a file that starts with the JP2 signature. False when the
// file has none or when a box in it runs past the box that holds it: such a file is
// damaged, whatever OpenJPEG would make of it. The capture resolution is preferred to the
// default display resolution.
bool ReadJp2HeaderBox(const uint8_t *data, size_t size, Jp2HeaderBox &header);

} // namespace imaging::jasper

#endif
