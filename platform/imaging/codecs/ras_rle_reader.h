// The byte stream of a Sun raster's pixel rows, plain or run-length encoded. In the
// encoding 0x80 is the escape: 0x80 0x00 stands for one 0x80 byte, 0x80 n v (n > 0) for
// n + 1 copies of v, and any other byte for itself. Runs may continue past the end of a
// row, so the reader keeps its state between rows.
#ifndef TRIMORA_RAS_RLE_READER_H
#define TRIMORA_RAS_RLE_READER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imaging::jasper {

class RasRleReader {
  public:
    // The most bytes that one byte of encoded data can stand for (3 bytes give 256),
    // rounded up: encoded data shorter than a raster's size divided by this cannot hold it.
    static constexpr uint64_t kMaxExpansion = 86;

    RasRleReader(const uint8_t *data, size_t size, bool encoded)
        : data_(data), size_(size), encoded_(encoded) {}

    // Fills `out` with the next `count` bytes; false when the data ends first.
    bool Read(uint8_t *out, size_t count) {
        if (!encoded_) {
            if (count > size_ - pos_)
                return false;
            std::memcpy(out, data_ + pos_, count);
            pos_ += count;
            return true;
        }
        size_t done = 0;
        while (done < count) {
            if (runLeft_ > 0) {
                size_t n = runLeft_ < count - done ? runLeft_ : count - done;
                std::memset(out + done, runValue_, n);
                done += n;
                runLeft_ -= n;
                continue;
            }
            if (pos_ >= size_)
                return false;
            uint8_t byte = data_[pos_++];
            if (byte != 0x80) {
                out[done++] = byte;
                continue;
            }
            if (pos_ >= size_)
                return false;
            uint8_t repeat = data_[pos_++];
            if (repeat == 0) {
                out[done++] = 0x80;
                continue;
            }
            if (pos_ >= size_)
                return false;
            runValue_ = data_[pos_++];
            runLeft_ = size_t{repeat} + 1;
        }
        return true;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
    bool encoded_;
    uint8_t runValue_ = 0;
    size_t runLeft_ = 0;
};

} // namespace imaging::jasper

#endif
