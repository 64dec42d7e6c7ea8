// PeelBorders. The row passes work a byte at a time over the whole bytes of a row (the
// last width % 8 pixels share their byte with fill bits and are left to the column
// passes); the column passes visit one bit per row, stepping by the stride.
#include "peel_borders.h"

#include <cstddef>
#include <cstring>

#include "bit_count.h"

namespace {

// Lines 0 to 14 of a pass never end it.
constexpr int64_t kMinimumLastLine = 14;

class Peeler {
  public:
    explicit Peeler(const TR_WorkingCopy &copy)
        : bits_(copy.bits), width_(copy.width), height_(copy.height),
          stride_(static_cast<size_t>(copy.stride)), wholeBytes_(static_cast<size_t>(width_ / 8)),
          rowThreshold_(width_ - width_ / 3), columnThreshold_(height_ - height_ / 3) {}

    void PeelRowsFromFirst() {
        for (int64_t n = 0; n < height_; ++n)
            if (ClearRow(static_cast<size_t>(n)) <= rowThreshold_ && n >= kMinimumLastLine)
                return;
    }

    void PeelRowsFromLast() {
        for (int64_t n = 0; n < height_; ++n)
            if (ClearRow(static_cast<size_t>(height_ - 1 - n)) <= rowThreshold_ &&
                n >= kMinimumLastLine)
                return;
    }

    void PeelColumnsFromLeft() {
        size_t byte = 0;
        unsigned mask = 0x80;
        for (int64_t n = 0; n < width_; ++n) {
            if (ClearColumn(byte, mask) <= columnThreshold_ && n >= kMinimumLastLine)
                return;
            mask >>= 1;
            if (mask == 0) {
                mask = 0x80;
                ++byte;
            }
        }
    }

    void PeelColumnsFromRight() {
        size_t byte = static_cast<size_t>((width_ - 1) / 8);
        unsigned mask = 0x80u >> ((width_ - 1) % 8);
        for (int64_t n = 0; n < width_; ++n) {
            if (ClearColumn(byte, mask) <= columnThreshold_ && n >= kMinimumLastLine)
                return;
            mask <<= 1;
            if (mask == 0x100) {
                mask = 0x01;
                --byte;
            }
        }
    }

  private:
    // Counts the dark pixels among the row's whole bytes, then clears those bytes.
    int64_t ClearRow(size_t row) {
        unsigned char *first = bits_ + row * stride_;
        int64_t count = 0;
        for (size_t i = 0; i < wholeBytes_; ++i)
            count += kBitCount[first[i]];
        std::memset(first, 0, wholeBytes_);
        return count;
    }

    // Counts the dark pixels of one pixel column over every row, then clears them.
    int64_t ClearColumn(size_t byte, unsigned mask) {
        unsigned char *at = bits_ + byte;
        const auto keep = static_cast<unsigned char>(~mask);
        int64_t count = 0;
        for (int64_t row = 0; row < height_; ++row, at += stride_) {
            count += (*at & mask) != 0;
            *at &= keep;
        }
        return count;
    }

    unsigned char *bits_;
    int64_t width_;
    int64_t height_;
    size_t stride_;
    size_t wholeBytes_;
    int64_t rowThreshold_;
    int64_t columnThreshold_;
};

} // namespace

void PeelBorders(TR_WorkingCopy *copy) {
    // No rows or no columns: nothing to clear, and no byte is touched.
    if (copy->width <= 0 || copy->height <= 0)
        return;
    Peeler peeler(*copy);
    peeler.PeelRowsFromFirst();
    peeler.PeelRowsFromLast();
    peeler.PeelColumnsFromLeft();
    peeler.PeelColumnsFromRight();
}
