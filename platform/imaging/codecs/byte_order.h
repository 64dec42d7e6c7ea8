// Reading fixed-width integers of either byte order from file bytes, for every decoder
// that parses headers by hand. The caller has already checked that the bytes are there.
#ifndef TRIMORA_IMAGING_BYTE_ORDER_H
#define TRIMORA_IMAGING_BYTE_ORDER_H

#include <cstdint>

namespace imaging {

inline uint16_t ReadLe16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLe32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t ReadBe16(const uint8_t *p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t ReadBe32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

} // namespace imaging

#endif
