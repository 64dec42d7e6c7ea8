// The WBMP (wireless bitmap) decoder: type 0 only, a 1-bit picture in which a set bit is
// white. The format has no signature, so content detection leans on the rule below to
// keep other formats' files and text from passing for a WBMP:
//  - the type and the fixed header byte are both 0;
//  - width and height are multi-byte integers of at most four bytes (continuation bit
//    0x80, seven bits per byte, most significant first), neither of them 0;
//  - the data holds every row the header claims (rows of whole bytes), and what follows
//    the last row is shorter than one row and never more than three bytes (some writers
//    add a padding byte). Anything longer is another format's file.
#include "codecs.h"

#include <cstring>

namespace imaging {
namespace {

constexpr const char *kNotWbmpText = "Not a WBMP";
constexpr const char *kUnsupportedTypeText = "Unsupported WBMP type";
constexpr const char *kCorruptedText = "Corrupted WBMP";
constexpr const char *kCreateFailedText = "WBMP Create failed";

// Enough for any dimension the image object can hold (28 bits).
constexpr int kMaxIntegerBytes = 4;
constexpr size_t kMaxTrailingBytes = 3;

// Reads one multi-byte integer at `pos`; false when it runs past the data or is longer
// than kMaxIntegerBytes.
bool ReadMultiByte(const uint8_t *data, size_t size, size_t &pos, uint32_t &value) {
    value = 0;
    for (int i = 0; i < kMaxIntegerBytes; ++i) {
        if (pos >= size)
            return false;
        const uint8_t byte = data[pos++];
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

bool Fail(CxImage &image, const char *text) {
    image.SetLastError(text);
    return false;
}

} // namespace

bool DecodeWbmp(CxImage &image, const uint8_t *data, size_t size, uint32_t /*frame*/) {
    size_t pos = 0;
    uint32_t type = 0;
    if (data == nullptr || !ReadMultiByte(data, size, pos, type))
        return Fail(image, kNotWbmpText);
    if (type != 0)
        return Fail(image, kUnsupportedTypeText);
    if (pos >= size || data[pos++] != 0)
        return Fail(image, kNotWbmpText);
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadMultiByte(data, size, pos, width) || !ReadMultiByte(data, size, pos, height))
        return Fail(image, kNotWbmpText);
    if (width == 0 || height == 0)
        return Fail(image, kNotWbmpText);

    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    const uint64_t needed = static_cast<uint64_t>(rowBytes) * height;
    const size_t present = size - pos;
    if (needed > present)
        return Fail(image, kCorruptedText);
    const size_t trailing = present - static_cast<size_t>(needed);
    if (trailing >= rowBytes || trailing > kMaxTrailingBytes)
        return Fail(image, kNotWbmpText);

    if (image.Create(width, height, 1, CXIMAGE_FORMAT_WBMP) == nullptr)
        return Fail(image, kCreateFailedText);
    // Create's 1-bit colour table is black then white, the WBMP's own polarity.
    const uint8_t *row = data + pos;
    for (uint32_t y = 0; y < height; ++y, row += rowBytes)
        std::memcpy(image.GetRow(y), row, rowBytes);
    return true;
}

} // namespace imaging
