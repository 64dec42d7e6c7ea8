// The resolution that a JP2 file states in its header box.
#ifndef TRIMORA_JP2_RESOLUTION_H
#define TRIMORA_JP2_RESOLUTION_H

#include <cstddef>
#include <cstdint>

namespace imaging::jasper {

struct Jp2Resolution {
    int32_t xDpi;
    int32_t yDpi;
};

// Looks for the capture resolution box (or, failing that, the default display resolution
// box) in the JP2 header box of the file and converts it to dots per inch; false when the
// file has neither or the one found is unusable.
bool ReadJp2Resolution(const uint8_t *data, size_t size, Jp2Resolution &resolution);

} // namespace imaging::jasper

#endif
