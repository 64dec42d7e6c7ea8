// ReadPackedDib: copies a caller's packed DIB into a new image record. Every claim of the
// header is held against the size of the block before anything is copied, so a block is
// never read past its end whatever its header says.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "bit_image.h"
#include "dib_layout.h"

namespace {

// The rows must fit the record's 32-bit byte count and the result's biSizeImage.
constexpr uint64_t kMaxByteCount = INT32_MAX;

struct Geometry {
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t byteCount;
    bool topDown;
};

// The image's geometry from the header, or false when the header is refused.
bool ReadGeometry(const unsigned char *header, size_t blockSize, Geometry *geometry) {
    if (dib::ReadU32(header + dib::kClrUsed) != 2)
        return false;
    int32_t width = dib::ReadI32(header + dib::kWidth);
    int32_t height = dib::ReadI32(header + dib::kHeight);
    // The magnitude of -2^31 is no 32-bit integer.
    if (width == INT32_MIN || height == INT32_MIN)
        return false;
    uint64_t magnitudeW = static_cast<uint64_t>(width < 0 ? -int64_t{width} : width);
    uint64_t magnitudeH = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    uint64_t stride = dib::Stride(magnitudeW); // at most 2^28
    if (magnitudeH != 0 && stride > kMaxByteCount / magnitudeH)
        return false;
    uint64_t byteCount = stride * magnitudeH;
    if (blockSize < dib::kRows || blockSize - dib::kRows < byteCount)
        return false;
    geometry->width = static_cast<int32_t>(magnitudeW);
    geometry->height = static_cast<int32_t>(magnitudeH);
    geometry->stride = static_cast<int32_t>(stride);
    geometry->byteCount = static_cast<int32_t>(byteCount);
    geometry->topDown = height < 0;
    return true;
}

// The record for `geometry` with rows copied from the block; null when out of memory.
TR_BitImage *CopyIntoRecord(const unsigned char *block, const Geometry &geometry) {
    auto *image = static_cast<TR_BitImage *>(std::calloc(1, sizeof(TR_BitImage)));
    if (image == nullptr)
        return nullptr;
    // One byte at least, so that an empty image still has rows to own. The rows are
    // copied over whole, so they need no zeroing first.
    size_t bytes = geometry.byteCount > 0 ? static_cast<size_t>(geometry.byteCount) : 1;
    image->bits = static_cast<unsigned char *>(std::malloc(bytes));
    if (image->bits == nullptr) {
        std::free(image);
        return nullptr;
    }
    image->height = geometry.height;
    image->width = geometry.width;
    image->stride = geometry.stride;
    image->byteCount = geometry.byteCount;
    image->topDown = geometry.topDown ? 1 : 0;
    const unsigned char *entry0 = block + dib::kColourTable;
    image->zeroIsBlack = (entry0[0] == 0 && entry0[1] == 0 && entry0[2] == 0) ? 1 : 0;
    std::memcpy(image->bits, block + dib::kRows, static_cast<size_t>(geometry.byteCount));
    return image;
}

} // namespace

TR_BitImage *ReadPackedDib(HGLOBAL dib) {
    const auto *block = static_cast<const unsigned char *>(GlobalLock(dib));
    if (block == nullptr)
        return nullptr;
    TR_BitImage *image = nullptr;
    Geometry geometry{};
    size_t blockSize = GlobalSize(dib);
    // biClrUsed and colour-table entry 0 lie within the first 48 bytes.
    if (blockSize >= dib::kRows && ReadGeometry(block, blockSize, &geometry))
        image = CopyIntoRecord(block, geometry);
    GlobalUnlock(dib);
    return image;
}
