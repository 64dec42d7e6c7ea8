// Helpers shared by the JPEG 2000 family's decoders: sample scaling to 8 bits and the
// reading of ASCII header tokens.
#include "jasper_family.h"

namespace imaging::jasper {

bool SampleScaler::Init(uint32_t maxValue) {
    if (maxValue == 0 || maxValue > 65535)
        return false;
    // One entry for each value 0..maxValue, hence the +1.
    table_ = TryAllocate<uint8_t>(size_t{maxValue} + 1);
    if (!table_)
        return false;
    maxValue_ = maxValue;
    for (uint32_t v = 0; v <= maxValue; ++v)
        table_[v] = static_cast<uint8_t>((v * 255u + maxValue / 2) / maxValue);
    return true;
}

bool IsHeaderSpace(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' ||
           byte == '\f';
}

void HeaderReader::SkipSpace(bool comments) {
    while (pos_ < size_) {
        if (IsHeaderSpace(data_[pos_])) {
            ++pos_;
        } else if (comments && data_[pos_] == '#') {
            // Stops before the CR or LF; the outer loop then skips it as whitespace.
            while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r')
                ++pos_;
        } else {
            break;
        }
    }
}

bool HeaderReader::SkipSeparator(bool comments) {
    size_t before = pos_;
    SkipSpace(comments);
    return pos_ != before;
}

bool HeaderReader::ReadNumber(uint32_t maxValue, uint32_t &value) {
    if (pos_ >= size_ || data_[pos_] < '0' || data_[pos_] > '9')
        return false;
    uint64_t v = 0;
    while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
        v = v * 10 + (data_[pos_] - '0');
        // Checking after every digit keeps v at most maxValue, so v * 10 + 9 never overflows; a
        // number that is too large fails with the position left inside it.
        if (v > maxValue)
            return false;
        ++pos_;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

} // namespace imaging::jasper
