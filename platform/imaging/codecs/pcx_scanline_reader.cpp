// PCX run-length decoding: a byte with its two top bits set repeats the next byte as many
// times as its low six bits say; any other byte stands for itself.
#include "pcx_scanline_reader.h"

#include <algorithm>
#include <cstring>

#include "pcx_format.h"

namespace imaging::pcx {

ScanlineReader::ScanlineReader(const uint8_t *data, size_t begin, size_t end, bool runLength,
                               uint64_t imageBytes)
    : data_(data), position_(std::min(begin, end)), end_(end), runLength_(runLength),
      imageLeft_(imageBytes) {}

const char *ScanlineReader::ReadLine(uint8_t *line, size_t count) {
    if (!runLength_) {
        if (end_ - position_ < count)
            return kCorruptedText;
        std::memcpy(line, data_ + position_, count);
        position_ += count;
        return nullptr;
    }
    size_t done = 0;
    while (done < count) {
        if (runLeft_ != 0) {
            const size_t n = std::min<size_t>(runLeft_, count - done);
            std::memset(line + done, runValue_, n);
            runLeft_ -= static_cast<uint32_t>(n);
            done += n;
            continue;
        }
        if (position_ >= end_)
            return kCorruptedText;
        const uint8_t byte = data_[position_++];
        if ((byte & 0xC0) != 0xC0) {
            line[done++] = byte;
            --imageLeft_;
            continue;
        }
        if (position_ >= end_)
            return kCorruptedText;
        runLeft_ = byte & 0x3Fu;
        runValue_ = data_[position_++];
        if (runLeft_ > imageLeft_)
            return kRunPastEndText;
        imageLeft_ -= runLeft_;
    }
    return nullptr;
}

} // namespace imaging::pcx
