// Byte layout of a packed DIB as the library reads and writes it: a 40-byte bitmap
// information header, two four-byte colour-table entries, then the rows. Fields are read
// and written byte by byte as little-endian, so the layout does not depend on the host.
#ifndef TRIMORA_DIB_LAYOUT_H
#define TRIMORA_DIB_LAYOUT_H

#include <cstddef>
#include <cstdint>

namespace dib {

constexpr size_t kWidth = 4;
constexpr size_t kHeight = 8;
constexpr size_t kPlanes = 12;
constexpr size_t kBitCount = 14;
constexpr size_t kCompression = 16;
constexpr size_t kSizeImage = 20;
constexpr size_t kXPelsPerMeter = 24;
constexpr size_t kYPelsPerMeter = 28;
constexpr size_t kClrUsed = 32;
constexpr size_t kClrImportant = 36;
constexpr size_t kColourTable = 40; // entry 0; entry 1 follows at 44
constexpr size_t kHeaderSize = 40;
constexpr size_t kRows = 48; // header and the two colour-table entries

// Bytes per row: the width in bits rounded up to whole 32-bit words. Done in 64 bits so
// that every 32-bit width gives its true stride.
constexpr uint64_t Stride(uint64_t width) {
    return ((width + 31) >> 3) & ~uint64_t{3};
}

inline uint32_t ReadU32(const unsigned char *at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

inline int32_t ReadI32(const unsigned char *at) {
    return static_cast<int32_t>(ReadU32(at));
}

inline void WriteU32(unsigned char *at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

inline void WriteU16(unsigned char *at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

} // namespace dib

#endif
