// Walks the box structure of a JP2 file with every length checked against the box that
// holds it: the top level up to the JP2 header box, and inside it the image header box
// ("ihdr") and the resolution superbox ("res " holding "resc" and "resd"). A resolution
// box gives vertical and horizontal grid points per metre as numerator / denominator ×
// 10^exponent.
#include "jp2_header_box.h"

#include "byte_order.h"

#include <cmath>
#include <cstring>

namespace imaging::jasper {
namespace {

struct Box {
    char type[4];
    const uint8_t *contents;
    size_t size;
};

// Steps through the boxes that fill a byte range.
class BoxWalker {
  public:
    BoxWalker(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    // The next box; false at the end of the range (`damaged` stays false) or when the
    // box's length does not fit in what is left (`damaged` becomes true).
    bool Next(Box &box) {
        if (size_ - pos_ < 8) {
            damaged_ = size_ != pos_;
            return false;
        }
        const uint8_t *p = data_ + pos_;
        uint64_t length = ReadBe32(p);
        size_t header = 8;
        if (length == 1) {
            if (size_ - pos_ < 16)
                return Fail();
            length = (uint64_t{ReadBe32(p + 8)} << 32) | ReadBe32(p + 12);
            header = 16;
        } else if (length == 0) {
            length = size_ - pos_; // the last box runs to the end
        }
        if (length < header || length > size_ - pos_)
            return Fail();
        std::memcpy(box.type, p + 4, 4);
        box.contents = p + header;
        box.size = static_cast<size_t>(length) - header;
        pos_ += static_cast<size_t>(length);
        return true;
    }
    bool Damaged() const { return damaged_; }

  private:
    bool Fail() {
        damaged_ = true;
        return false;
    }

    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
    bool damaged_ = false;
};

bool IsType(const Box &box, const char *type) {
    return std::memcmp(box.type, type, 4) == 0;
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

bool ReadResolution(const Box &box, int32_t &xDpi, int32_t &yDpi) {
    if (box.size < 10)
        return false;
    const uint8_t *p = box.contents;
    return ToDpi(ReadBe16(p), ReadBe16(p + 2), static_cast<int8_t>(p[8]), yDpi) &&
           ToDpi(ReadBe16(p + 4), ReadBe16(p + 6), static_cast<int8_t>(p[9]), xDpi);
}

bool ReadResolutionSuperbox(const Box &res, Jp2HeaderBox &header) {
    BoxWalker walker(res.contents, res.size);
    bool haveCapture = false, haveDisplay = false;
    int32_t captureX = 0, captureY = 0, displayX = 0, displayY = 0;
    Box box;
    while (walker.Next(box)) {
        if (IsType(box, "resc"))
            haveCapture = ReadResolution(box, captureX, captureY);
        else if (IsType(box, "resd"))
            haveDisplay = ReadResolution(box, displayX, displayY);
    }
    if (walker.Damaged())
        return false;
    // The capture resolution says how large the scanned original was; prefer it.
    if (haveCapture || haveDisplay) {
        header.hasResolution = true;
        header.xDpi = haveCapture ? captureX : displayX;
        header.yDpi = haveCapture ? captureY : displayY;
    }
    return true;
}

bool ReadHeaderContents(const Box &jp2h, Jp2HeaderBox &header) {
    BoxWalker walker(jp2h.contents, jp2h.size);
    Box box;
    while (walker.Next(box)) {
        if (IsType(box, "ihdr")) {
            // height, width, component count, bits per component, ...
            if (box.size < 14)
                return false;
            header.bitsPerComponent = box.contents[10];
        } else if (IsType(box, "res ") && !ReadResolutionSuperbox(box, header)) {
            return false;
        }
    }
    return !walker.Damaged();
}

} // namespace

bool ReadJp2HeaderBox(const uint8_t *data, size_t size, Jp2HeaderBox &header) {
    header = Jp2HeaderBox{};
    BoxWalker walker(data, size);
    Box box;
    bool haveHeader = false;
    while (walker.Next(box)) {
        if (IsType(box, "jp2h")) {
            if (haveHeader || !ReadHeaderContents(box, header))
                return false;
            haveHeader = true;
        } else if (IsType(box, "jp2c")) {
            header.codeStream = box.contents;
            header.codeStreamSize = box.size;
            break;
        }
    }
    return haveHeader;
}

} // namespace imaging::jasper
