// Bounds-checked little-endian reads over one metafile record (or the whole file). Every
// read outside the view yields 0, so a handler that forgot a length check reads zeros
// instead of memory past the record; handlers still check Has() before using a field.
#ifndef TRIMORA_METAFILE_BYTES_H
#define TRIMORA_METAFILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imaging::metafile {

class ByteView {
  public:
    ByteView() = default;
    ByteView(const uint8_t *data, size_t size) : data_(data), size_(data ? size : 0) {}

    size_t size() const { return size_; }
    const uint8_t *data() const { return data_; }
    // True when [offset, offset + length) lies inside the view.
    bool Has(size_t offset, size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    // The sub-view [offset, offset + length), empty when it does not fit.
    ByteView Sub(size_t offset, size_t length) const {
        return Has(offset, length) ? ByteView(data_ + offset, length) : ByteView();
    }
    ByteView From(size_t offset) const {
        return offset <= size_ ? ByteView(data_ + offset, size_ - offset) : ByteView();
    }

    uint8_t U8(size_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
    uint16_t U16(size_t offset) const {
        if (!Has(offset, 2))
            return 0;
        return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    int16_t S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(size_t offset) const {
        if (!Has(offset, 4))
            return 0;
        return static_cast<uint32_t>(data_[offset]) |
               (static_cast<uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<uint32_t>(data_[offset + 2]) << 16) |
               (static_cast<uint32_t>(data_[offset + 3]) << 24);
    }
    int32_t S32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    float F32(size_t offset) const {
        uint32_t bits = U32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

  private:
    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
};

} // namespace imaging::metafile

#endif
