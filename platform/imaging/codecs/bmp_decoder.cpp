// The BMP decoder: the 14-byte file header ("BM"), the first image of an OS/2 bitmap
// array ("BA"), or a bare info header with its colour table and pixels right after it.
// The DIB itself is read by the shared reader in bmp_dib.h.
#include "codecs.h"

#include "bmp_dib.h"

namespace imaging {
namespace {

constexpr size_t kFileHeaderSize = 14;

constexpr const char *kNotBmpText = "Not a BMP";
constexpr const char *kBadInfoText = "Error reading BMP info";
constexpr const char *kUnknownCompressionText = "unknown compression";
constexpr const char *kUnsupportedCompressionText = "compression type not supported";
constexpr const char *kNoMemoryText = "Can't allocate memory";

bool Fail(CxImage &image, bmp::DibFault fault) {
    switch (fault) {
    case bmp::DibFault::UnknownCompression:
        image.SetLastError(kUnknownCompressionText);
        break;
    case bmp::DibFault::UnsupportedCompression:
        image.SetLastError(kUnsupportedCompressionText);
        break;
    case bmp::DibFault::NoMemory:
        image.SetLastError(kNoMemoryText);
        break;
    case bmp::DibFault::CreateFailed:
        break; // CxImage::Create has said why
    default:
        image.SetLastError(kBadInfoText);
        break;
    }
    return false;
}

bool StartsWith(const uint8_t *data, char first, char second) {
    return data[0] == static_cast<uint8_t>(first) && data[1] == static_cast<uint8_t>(second);
}

// Where the file header sits, if there is one: at 0 for "BM", and for an OS/2 bitmap
// array at 14, right after the array header (its offsets still count from the start of
// the file). -1 for a bare info header, -2 for an array whose first entry is not a plain
// bitmap (icons and pointers are not decoded).
long FileHeaderPosition(const uint8_t *data, size_t size) {
    if (StartsWith(data, 'B', 'M'))
        return 0;
    if (!StartsWith(data, 'B', 'A'))
        return -1;
    if (size < 2 * kFileHeaderSize || !StartsWith(data + kFileHeaderSize, 'B', 'M'))
        return -2;
    return static_cast<long>(kFileHeaderSize);
}

} // namespace

bool DecodeBmp(CxImage &image, const uint8_t *data, size_t size, uint32_t /*frame*/) {
    if (data == nullptr || size < kFileHeaderSize) {
        image.SetLastError(kNotBmpText);
        return false;
    }
    const long headerAt = FileHeaderPosition(data, size);
    if (headerAt == -2)
        return Fail(image, bmp::DibFault::BadHeader);
    const bool hasFileHeader = headerAt >= 0;
    const size_t dibStart = hasFileHeader ? static_cast<size_t>(headerAt) + kFileHeaderSize : 0;
    uint32_t pixelOffset = 0;
    if (hasFileHeader) {
        const uint8_t *fileHeader = data + headerAt;
        // A file shorter than its header says has been cut off.
        if (bmp::ReadLe32(fileHeader + 2) > size)
            return Fail(image, bmp::DibFault::BadHeader);
        pixelOffset = bmp::ReadLe32(fileHeader + 10);
    }

    bmp::DibInfo info;
    if (bmp::DibFault fault = bmp::ReadDibHeader(data + dibStart, size - dibStart, info);
        fault != bmp::DibFault::None)
        return Fail(image, fault);

    // The colour table runs from the end of the header to the pixels. With a file header
    // the pixel offset decides (a short table, or unused bytes before the pixels, are
    // both seen); without one, or with an offset inside the header, the pixels follow
    // the table as the header declares it.
    const size_t tableStart = dibStart + info.tableOffset;
    size_t tableBytes = 0;
    size_t bitsStart = 0;
    if (hasFileHeader && pixelOffset >= tableStart) {
        if (pixelOffset >= size)
            return Fail(image, bmp::DibFault::BadHeader);
        tableBytes = pixelOffset - tableStart;
        bitsStart = pixelOffset;
    } else {
        const uint64_t declared = bmp::DeclaredTableBytes(info);
        if (declared > size - tableStart)
            return Fail(image, bmp::DibFault::BadHeader);
        tableBytes = static_cast<size_t>(declared);
        bitsStart = tableStart + tableBytes;
    }
    bmp::ColourTable colours;
    if (bmp::DibFault fault =
            bmp::ReadColourTable(data + tableStart, tableBytes, size, info, colours);
        fault != bmp::DibFault::None)
        return Fail(image, fault);

    if (bmp::DibFault fault =
            bmp::DecodeDibPixels(image, info, colours, data + bitsStart, size - bitsStart);
        fault != bmp::DibFault::None)
        return Fail(image, fault);
    image.SetXDPI(bmp::DpiFromPelsPerMeter(info.xPelsPerMeter));
    image.SetYDPI(bmp::DpiFromPelsPerMeter(info.yPelsPerMeter));
    return true;
}

} // namespace imaging
