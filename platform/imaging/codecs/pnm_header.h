// The header of a portable anymap (P1 to P6) or portable arbitrary map (P7) file.
#ifndef TRIMORA_PNM_HEADER_H
#define TRIMORA_PNM_HEADER_H

#include <cstddef>
#include <cstdint>

namespace imaging::jasper {

struct PnmHeader {
    int kind = 0;       // the digit of the magic number, 1 to 7
    bool plain = false; // samples written as ASCII decimal numbers (P1, P2, P3)
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0; // 1 (bits or grey), 2 (grey, alpha), 3 (RGB), 4 (RGB, alpha)
    uint32_t maxValue = 1; // 1 for bitmaps
    size_t rasterOffset = 0;

    bool IsBitmap() const { return kind == 1 || kind == 4; }
};

// Parses the header at the start of `data`; false for anything malformed: a missing
// field or separator, a maximum value of 0 or above 65535, an unsupported PAM depth.
bool ReadPnmHeader(const uint8_t *data, size_t size, PnmHeader &header);

} // namespace imaging::jasper

#endif
