// Finds the resolution boxes of a JP2 file ("jp2h" > "res " > "resc" / "resd") by walking
// the box structure with every length checked against the bytes present. Each box gives
// vertical and horizontal grid points per metre as numerator / denominator × 10^exponent.
#include "jp2_resolution.h"

#include <cmath>
#include <cstring>

namespace imaging::jasper {
namespace {

struct Box {
    const uint8_t *contents = nullptr;
    size_t size = 0;
};

uint32_t Read32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t Read16(const uint8_t *p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The contents of the first box of type `type` among the boxes that fill data[0, size).
bool FindBox(const uint8_t *data, size_t size, const char type[4], Box &found) {
    size_t pos = 0;
    while (size - pos >= 8) {
        uint64_t length = Read32(data + pos);
        size_t header = 8;
        if (length == 1) {
            if (size - pos < 16)
                return false;
            length = (uint64_t{Read32(data + pos + 8)} << 32) | Read32(data + pos + 12);
            header = 16;
        } else if (length == 0) {
            length = size - pos; // the last box runs to the end
        }
        if (length < header || length > size - pos)
            return false;
        if (std::memcmp(data + pos + 4, type, 4) == 0) {
            found.contents = data + pos + header;
            found.size = static_cast<size_t>(length) - header;
            return true;
        }
        pos += static_cast<size_t>(length);
    }
    return false;
}

// Grid points per metre from numerator, denominator and exponent, as dots per inch.
bool ToDpi(uint16_t numerator, uint16_t denominator, int8_t exponent, int32_t &dpi) {
    if (numerator == 0 || denominator == 0)
        return false;
    double perInch = double(numerator) / denominator * std::pow(10.0, exponent) * 0.0254;
    if (!(perInch >= 0.5 && perInch <= 1.0e6))
        return false;
    dpi = static_cast<int32_t>(std::lround(perInch));
    return true;
}

bool ReadResolutionBox(const Box &box, Jp2Resolution &resolution) {
    if (box.size < 10)
        return false;
    const uint8_t *p = box.contents;
    Jp2Resolution r{};
    if (!ToDpi(Read16(p), Read16(p + 2), static_cast<int8_t>(p[8]), r.yDpi) ||
        !ToDpi(Read16(p + 4), Read16(p + 6), static_cast<int8_t>(p[9]), r.xDpi))
        return false;
    resolution = r;
    return true;
}

} // namespace

bool ReadJp2Resolution(const uint8_t *data, size_t size, Jp2Resolution &resolution) {
    Box header, res, entry;
    if (!FindBox(data, size, "jp2h", header) || !FindBox(header.contents, header.size, "res ", res))
        return false;
    // The capture resolution says how large the scanned original was; prefer it.
    if (FindBox(res.contents, res.size, "resc", entry) && ReadResolutionBox(entry, resolution))
        return true;
    return FindBox(res.contents, res.size, "resd", entry) && ReadResolutionBox(entry, resolution);
}

} // namespace imaging::jasper
