// RLE4 and RLE8 decoding. The stream is a list of two-byte commands: a count with a
// colour (an encoded run), or a zero count with an escape: 0 end of line, 1 end of
// bitmap, 2 delta (two more bytes: right and up), 3 to 255 a literal run of that many
// pixels padded to a 16-bit boundary. Nothing is ever written outside the image.
#include "bmp_rle.h"

#include <algorithm>

namespace imaging::bmp {
namespace {

class RowWriter {
  public:
    RowWriter(CxImage &image, uint32_t colourCount)
        : image_(image), width_(image.GetWidth()), fourBits_(image.GetBpp() == 4),
          colourCount_(colourCount) {}

    // Row `y` counted from the bottom, as the stream counts them.
    void SelectRow(uint32_t y) { row_ = image_.GetRow(image_.GetHeight() - 1 - y); }

    // Writes one pixel at column x; pixels beyond the right edge are dropped. False for
    // an index the colour table does not have.
    bool Put(uint64_t x, uint8_t index) {
        if (x >= width_)
            return true;
        if (index >= colourCount_)
            return false;
        if (!fourBits_) {
            row_[x] = index;
        } else {
            uint8_t &byte = row_[x >> 1];
            byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | index)
                           : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
        }
        return true;
    }

    bool fourBits() const { return fourBits_; }

  private:
    CxImage &image_;
    uint32_t width_;
    bool fourBits_;
    uint32_t colourCount_;
    uint8_t *row_ = nullptr;
};

constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

} // namespace

bool DecodeRle(CxImage &image, const uint8_t *data, size_t size, uint32_t colourCount) {
    RowWriter writer(image, colourCount);
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    const bool four = writer.fourBits();
    uint64_t x = 0;
    uint64_t y = 0;
    size_t pos = 0;
    while (pos + 2 <= size) {
        const uint8_t count = data[pos];
        const uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            if (y >= height)
                return false; // pixels after the last row
            writer.SelectRow(static_cast<uint32_t>(y));
            for (uint32_t i = 0; i < count; ++i, ++x) {
                uint8_t index = four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
                if (!writer.Put(x, index))
                    return false;
            }
            continue;
        }
        if (value == kEndOfLine) {
            x = 0;
            ++y;
        } else if (value == kEndOfBitmap) {
            return true;
        } else if (value == kDelta) {
            if (pos + 2 > size)
                return true;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > width || y > height)
                return false;
        } else {
            if (y >= height)
                return false;
            writer.SelectRow(static_cast<uint32_t>(y));
            const size_t bytes = four ? (value + 1u) / 2 : value;
            const size_t present = std::min(bytes, size - pos);
            for (uint32_t i = 0; i < value; ++i, ++x) {
                const size_t at = four ? i / 2 : i;
                if (at >= present)
                    return true; // the stream is cut off inside the run
                const uint8_t byte = data[pos + at];
                uint8_t index = four ? ((i & 1) ? (byte & 0x0F) : (byte >> 4)) : byte;
                if (!writer.Put(x, index))
                    return false;
            }
            pos += bytes + (bytes & 1);
        }
    }
    return true;
}

} // namespace imaging::bmp
