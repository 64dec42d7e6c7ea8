// Run-length decoding of TGA pixel data, bounded by the bytes present.
#include "tga_pixel_reader.h"

#include <algorithm>
#include <cstring>

namespace imaging::tga {

// Clamping the start to `size` keeps `position_ <= size_`, so every `size_ - position_` below
// stays non-negative.
PixelReader::PixelReader(const uint8_t *data, size_t size, size_t offset, uint32_t pixelBytes,
                         bool runLength)
    : data_(data), size_(size), position_(std::min(offset, size)), pixelBytes_(pixelBytes),
      runLength_(runLength) {}

bool PixelReader::ReadPacketHeader() {
    if (position_ >= size_)
        return false;
    const uint8_t header = data_[position_++];
    // The low seven bits give 1 to 128 pixels and the top bit picks a run. For example, 0x85 is a
    // run of 6 copies of the next pixel, and 0x05 is 6 literal pixels.
    const uint32_t count = (header & 0x7Fu) + 1;
    if ((header & 0x80) == 0) {
        rawLeft_ = count;
        return true;
    }
    // A run's single pixel must be wholly present before it is copied into `runPixel_`.
    if (size_ - position_ < pixelBytes_)
        return false;
    std::memcpy(runPixel_, data_ + position_, pixelBytes_);
    position_ += pixelBytes_;
    runLeft_ = count;
    return true;
}

bool PixelReader::ReadRow(uint8_t *row, uint32_t count) {
    if (!runLength_) {
        const size_t bytes = size_t{count} * pixelBytes_;
        if (size_ - position_ < bytes)
            return false;
        std::memcpy(row, data_ + position_, bytes);
        position_ += bytes;
        return true;
    }
    uint32_t done = 0;
    while (done < count) {
        // A new packet is read only once both counters are spent, so a packet left unfinished by
        // the previous row is resumed here.
        if (runLeft_ == 0 && rawLeft_ == 0 && !ReadPacketHeader())
            return false;
        uint8_t *out = row + size_t{done} * pixelBytes_;
        if (runLeft_ != 0) {
            // Whatever the row cannot take stays in `runLeft_` or `rawLeft_` for the next call.
            const uint32_t n = std::min(runLeft_, count - done);
            for (uint32_t i = 0; i < n; ++i, out += pixelBytes_)
                std::memcpy(out, runPixel_, pixelBytes_);
            runLeft_ -= n;
            done += n;
        } else {
            const uint32_t n = std::min(rawLeft_, count - done);
            const size_t bytes = size_t{n} * pixelBytes_;
            if (size_ - position_ < bytes)
                return false;
            std::memcpy(out, data_ + position_, bytes);
            position_ += bytes;
            rawLeft_ -= n;
            done += n;
        }
    }
    return true;
}

} // namespace imaging::tga
