// Decodes PGX, the one-component raw format of the JPEG 2000 conformance suites:
// "PG", the byte order ("ML" most significant byte first, "LM" least first), an optional
// sign ('-' for two's complement samples), the depth in bits, width and height, one
// whitespace byte, then the samples in 1, 2 or 4 bytes each. The picture becomes 8-bit grey
// with signed samples offset to be unsigned and the depth scaled to 8 bits.
#include <algorithm>

#include "jasper_family.h"

namespace imaging::jasper {
namespace {

struct PgxHeader {
    bool bigEndian = true;
    bool isSigned = false;
    uint32_t depth = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rasterOffset = 0;

    uint32_t BytesPerSample() const { return depth <= 8 ? 1 : depth <= 16 ? 2 : 4; }
};

bool ReadPgxHeader(const uint8_t *data, size_t size, PgxHeader &header) {
    HeaderReader reader(data, size, 2);
    if (!reader.SkipSeparator(false) || size - reader.Position() < 2)
        return false;
    const uint8_t *order = data + reader.Position();
    if (order[0] == 'M' && order[1] == 'L')
        header.bigEndian = true;
    else if (order[0] == 'L' && order[1] == 'M')
        header.bigEndian = false;
    else
        return false;
    reader.Advance();
    reader.Advance();
    // Blanks and the sign may come in any mix before the depth ("+8", " 8", "- 12").
    while (reader.Peek() == ' ' || reader.Peek() == '\t' || reader.Peek() == '+' ||
           reader.Peek() == '-') {
        if (reader.Peek() == '-')
            header.isSigned = true;
        reader.Advance();
    }
    if (!reader.ReadNumber(32, header.depth) || header.depth == 0)
        return false;
    if (!reader.SkipSeparator(false) || !reader.ReadNumber(0xFFFFFFFFu, header.width))
        return false;
    if (!reader.SkipSeparator(false) || !reader.ReadNumber(0xFFFFFFFFu, header.height))
        return false;
    if (!IsHeaderSpace(reader.Peek()))
        return false;
    reader.Advance();
    header.rasterOffset = reader.Position();
    return true;
}

uint32_t ReadSample(const uint8_t *p, uint32_t bytes, bool bigEndian) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        uint32_t byte = p[bigEndian ? i : bytes - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

} // namespace

bool DecodePgx(CxImage &image, const uint8_t *data, size_t size) {
    PgxHeader header;
    uint64_t bytes = 0;
    if (!ReadPgxHeader(data, size, header) ||
        __builtin_mul_overflow(uint64_t{header.width}, uint64_t{header.height}, &bytes) ||
        __builtin_mul_overflow(bytes, uint64_t{header.BytesPerSample()}, &bytes) ||
        bytes > size - header.rasterOffset) {
        image.SetLastError(kLoadText);
        return false;
    }
    if (image.Create(header.width, header.height, 8, CXIMAGE_FORMAT_PGX) == nullptr)
        return false;

    // Deep samples are first cut to 16 bits so that one table scales every depth.
    const uint32_t shift = header.depth > 16 ? header.depth - 16 : 0;
    const int64_t maxValue = (int64_t{1} << header.depth) - 1;
    const int64_t offset = header.isSigned ? int64_t{1} << (header.depth - 1) : 0;
    const uint32_t width = header.BytesPerSample();
    const uint32_t storedBits = width * 8;
    SampleScaler scale;
    if (!scale.Init(static_cast<uint32_t>(maxValue >> shift))) {
        image.SetLastError(kNoMemoryText);
        return false;
    }
    const uint8_t *p = data + header.rasterOffset;
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t *row = image.GetRow(y);
        for (uint32_t x = 0; x < header.width; ++x, p += width) {
            int64_t v = ReadSample(p, width, header.bigEndian);
            if (header.isSigned && (v >> (storedBits - 1)) != 0)
                v -= int64_t{1} << storedBits;
            v = std::clamp<int64_t>(v + offset, 0, maxValue);
            row[x] = scale(static_cast<uint32_t>(v >> shift));
        }
    }
    return true;
}

} // namespace imaging::jasper
