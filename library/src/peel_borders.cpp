// PeelBorders. The row passes work a byte at a time over the whole bytes of a row (the
// last width % 8 pixels share their byte with fill bits and are left to the column
// passes). The column passes visit one bit per row, stepping by the stride.
//
// A column's count depends only on its own bits, and a pass clears nothing but the
// columns it has counted, so the columns of neighbouring bytes can be counted in one
// sweep down the rows and cleared in a second: a chunk of up to 64 columns costs two
// strided sweeps instead of one per column. Which columns a pass clears, and where it
// ends, is decided column by column from those counts, exactly as one column at a time.
#include "peel_borders.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "bit_count.h"

namespace {

// Lines 0 to 14 of a pass never end it.
constexpr int64_t kMinimumLastLine = 14;
// Bytes of a row whose columns are counted in one sweep.
constexpr size_t kChunkBytes = 8;
constexpr uint64_t kLaneOnes = 0x0101010101010101ull;
// Per-column counts are gathered in byte lanes, emptied before a lane could overflow.
constexpr int64_t kRowsPerLaneFlush = 255;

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

    // Column n of the pass is pixel n (from the left) or pixel W - 1 - n (from the right).
    void PeelColumns(bool fromLeft) {
        const size_t lastByte = static_cast<size_t>((width_ - 1) / 8);
        int64_t n = 0;
        while (n < width_) {
            size_t at = static_cast<size_t>((fromLeft ? n : width_ - 1 - n) / 8);
            size_t first = fromLeft ? at : (at + 1 >= kChunkBytes ? at + 1 - kChunkBytes : 0);
            size_t count = fromLeft ? std::min(kChunkBytes, lastByte + 1 - at) : at + 1 - first;
            uint32_t darkInColumn[kChunkBytes * 8];
            CountColumns(first, count, darkInColumn);

            unsigned char clearMasks[kChunkBytes] = {};
            bool ended = false;
            for (; n < width_ && !ended; ++n) {
                int64_t x = fromLeft ? n : width_ - 1 - n;
                size_t byte = static_cast<size_t>(x / 8);
                if (byte < first || byte >= first + count)
                    break;
                unsigned bit = 7u - static_cast<unsigned>(x % 8); // pixel 0 is 0x80
                clearMasks[byte - first] |= static_cast<unsigned char>(1u << bit);
                ended = darkInColumn[(byte - first) * 8 + bit] <= columnThreshold_ &&
                        n >= kMinimumLastLine;
            }
            ClearColumns(first, count, clearMasks);
            if (ended)
                return;
        }
    }

  private:
    // Counts the dark pixels among the row's whole bytes, then clears those bytes. Four
    // running sums let the table lookups of neighbouring bytes overlap.
    int64_t ClearRow(size_t row) {
        unsigned char *first = bits_ + row * stride_;
        uint32_t sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
        size_t i = 0;
        for (; i + 4 <= wholeBytes_; i += 4) {
            sum0 += kBitCount[first[i]];
            sum1 += kBitCount[first[i + 1]];
            sum2 += kBitCount[first[i + 2]];
            sum3 += kBitCount[first[i + 3]];
        }
        for (; i < wholeBytes_; ++i)
            sum0 += kBitCount[first[i]];
        std::memset(first, 0, wholeBytes_);
        return int64_t{sum0} + sum1 + sum2 + sum3;
    }

    // Dark pixels over every row of each column of bytes first .. first + count - 1;
    // the count of bit 1 << j of byte i lands in darkInColumn[i * 8 + j].
    void CountColumns(size_t first, size_t count, uint32_t *darkInColumn) const {
        std::fill(darkInColumn, darkInColumn + count * 8, 0u);
        const unsigned char *row = bits_ + first;
        for (int64_t done = 0; done < height_;) {
            int64_t rows = std::min(kRowsPerLaneFlush, height_ - done);
            // Byte lane i of lanes[j]: how many rows so far had bit 1 << j set in byte i.
            uint64_t lanes[8] = {};
            for (int64_t r = 0; r < rows; ++r, row += stride_) {
                uint64_t bytes = LoadBytes(row, count);
                lanes[0] += bytes & kLaneOnes;
                lanes[1] += (bytes >> 1) & kLaneOnes;
                lanes[2] += (bytes >> 2) & kLaneOnes;
                lanes[3] += (bytes >> 3) & kLaneOnes;
                lanes[4] += (bytes >> 4) & kLaneOnes;
                lanes[5] += (bytes >> 5) & kLaneOnes;
                lanes[6] += (bytes >> 6) & kLaneOnes;
                lanes[7] += (bytes >> 7) & kLaneOnes;
            }
            for (size_t i = 0; i < count; ++i)
                for (unsigned j = 0; j < 8; ++j)
                    darkInColumn[i * 8 + j] += static_cast<uint32_t>((lanes[j] >> (8 * i)) & 0xFF);
            done += rows;
        }
    }

    // Clears, in every row, the bits of clearMasks[i] in byte first + i.
    void ClearColumns(size_t first, size_t count, const unsigned char *clearMasks) {
        uint64_t keep = ~uint64_t{0};
        for (size_t i = 0; i < count; ++i)
            keep &= ~(uint64_t{clearMasks[i]} << (8 * i));
        unsigned char *row = bits_ + first;
        for (int64_t r = 0; r < height_; ++r, row += stride_)
            StoreBytes(row, count, LoadBytes(row, count) & keep);
    }

    // Up to eight bytes of a row as one word, byte i in bits 8i to 8i + 7.
    static uint64_t LoadBytes(const unsigned char *at, size_t count) {
        uint64_t word = 0;
        if (count == kChunkBytes && std::endian::native == std::endian::little) {
            std::memcpy(&word, at, sizeof word);
            return word;
        }
        for (size_t i = 0; i < count; ++i)
            word |= uint64_t{at[i]} << (8 * i);
        return word;
    }

    static void StoreBytes(unsigned char *at, size_t count, uint64_t word) {
        if (count == kChunkBytes && std::endian::native == std::endian::little) {
            std::memcpy(at, &word, sizeof word);
            return;
        }
        for (size_t i = 0; i < count; ++i)
            at[i] = static_cast<unsigned char>(word >> (8 * i));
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
    peeler.PeelColumns(/*fromLeft=*/true);
    peeler.PeelColumns(/*fromLeft=*/false);
}
