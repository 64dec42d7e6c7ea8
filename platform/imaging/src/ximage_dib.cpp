// The image object as a packed DIB in a global memory block, both ways. Blocks that come
// in are untrusted: the header's claims are held against the block's real size before
// anything is copied.
#include <cstring>

#include "byte_order.h"
#include "globalmem.h"
#include "ximage.h"

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;

void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t DpiToPelsPerMeter(int32_t dpi) {
    return static_cast<int32_t>((dpi * 10000LL + 127) / 254);
}
int32_t PelsPerMeterToDpi(int32_t ppm) {
    return ppm <= 0 ? 0 : static_cast<int32_t>((ppm * 254LL + 5000) / 10000);
}

// Locks a block for the length of a scope.
class LockedBlock {
  public:
    explicit LockedBlock(HGLOBAL block) : block_(block), bytes_(GlobalLock(block)) {}
    ~LockedBlock() {
        if (bytes_ != nullptr)
            GlobalUnlock(block_);
    }
    LockedBlock(const LockedBlock &) = delete;
    LockedBlock &operator=(const LockedBlock &) = delete;
    uint8_t *bytes() const { return static_cast<uint8_t *>(bytes_); }

  private:
    HGLOBAL block_;
    void *bytes_;
};

} // namespace

HGLOBAL CxImage::CopyToHandle() const {
    if (pixels_ == nullptr)
        return nullptr;
    const uint32_t colours = GetNumColors();
    const size_t rows = GetSizeOfPixels();
    const size_t header = kInfoHeaderSize + colours * sizeof(RGBQUAD);
    HGLOBAL block = GlobalAlloc(GHND, header + rows);
    if (block == nullptr)
        return nullptr;
    {
        LockedBlock locked(block);
        uint8_t *p = locked.bytes();
        if (p == nullptr) {
            GlobalFree(block);
            return nullptr;
        }
        Put32(p + 0, kInfoHeaderSize);
        Put32(p + 4, width_);
        Put32(p + 8, height_);
        Put16(p + 12, 1);
        Put16(p + 14, static_cast<uint16_t>(bpp_));
        Put32(p + 16, kBiRgb);
        Put32(p + 20, static_cast<uint32_t>(rows));
        Put32(p + 24, static_cast<uint32_t>(DpiToPelsPerMeter(xDpi_)));
        Put32(p + 28, static_cast<uint32_t>(DpiToPelsPerMeter(yDpi_)));
        Put32(p + 32, colours);
        Put32(p + 36, colours);
        std::memcpy(p + kInfoHeaderSize, palette_, colours * sizeof(RGBQUAD));
        // A DIB with a positive height lists its rows from the bottom up.
        uint8_t *out = p + header;
        for (uint32_t y = height_; y-- > 0;) {
            std::memcpy(out, pixels_ + static_cast<size_t>(y) * stride_, stride_);
            out += stride_;
        }
    }
    return block;
}

bool CxImage::CreateFromHANDLE(HGLOBAL dib) {
    Clear();
    if (dib == nullptr)
        return false;
    const size_t blockSize = GlobalSize(dib);
    if (blockSize < kInfoHeaderSize)
        return false;
    LockedBlock locked(dib);
    const uint8_t *p = locked.bytes();
    if (p == nullptr)
        return false;

    const uint32_t headerSize = imaging::ReadLe32(p);
    const auto width = static_cast<int32_t>(imaging::ReadLe32(p + 4));
    const auto height = static_cast<int32_t>(imaging::ReadLe32(p + 8));
    const uint16_t bitCount = imaging::ReadLe16(p + 14);
    const uint32_t compression = imaging::ReadLe32(p + 16);
    uint32_t colours = imaging::ReadLe32(p + 32);
    if (headerSize < kInfoHeaderSize || headerSize > blockSize)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    if (compression != kBiRgb)
        return false;
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    // For palette depths 0 means the full table; a true-colour DIB may still carry a
    // table (a display hint), which is skipped.
    const uint32_t maxColours = bitCount <= 8 ? (1u << bitCount) : 0;
    if (bitCount <= 8 && colours == 0)
        colours = maxColours;
    if (bitCount <= 8 && colours > maxColours)
        return false;
    if (colours > 256)
        return false;
    const uint32_t rowsHigh =
        height < 0 ? static_cast<uint32_t>(-height) : static_cast<uint32_t>(height);
    const uint64_t tableEnd = static_cast<uint64_t>(headerSize) + colours * sizeof(RGBQUAD);
    if (static_cast<uint32_t>(width) > kMaxDimension || rowsHigh > kMaxDimension)
        return false;
    const uint64_t stride = DibStride(static_cast<uint32_t>(width), bitCount);
    if (tableEnd + stride * rowsHigh > blockSize)
        return false;

    if (Create(static_cast<uint32_t>(width), rowsHigh, bitCount, CXIMAGE_FORMAT_BMP) == nullptr)
        return false;
    if (bitCount <= 8) {
        std::memcpy(palette_, p + headerSize, colours * sizeof(RGBQUAD));
        for (uint32_t i = colours; i < GetNumColors(); ++i)
            palette_[i] = RGBQUAD{0, 0, 0, 0};
    }
    const uint8_t *rows = p + tableEnd;
    for (uint32_t i = 0; i < rowsHigh; ++i) {
        // Bottom-up unless the height is negative.
        uint32_t y = height > 0 ? rowsHigh - 1 - i : i;
        std::memcpy(pixels_ + static_cast<size_t>(y) * stride_,
                    rows + static_cast<size_t>(i) * stride, stride_);
    }
    SetResolutionUnknown(); // a DIB without pixels per metre states none
    SetXDPI(PelsPerMeterToDpi(static_cast<int32_t>(imaging::ReadLe32(p + 24))));
    SetYDPI(PelsPerMeterToDpi(static_cast<int32_t>(imaging::ReadLe32(p + 28))));
    return true;
}
