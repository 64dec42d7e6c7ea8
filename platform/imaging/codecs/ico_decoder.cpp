// The Windows icon and cursor decoder: the icon directory, then one image, a PNG stream
// or a DIB whose height counts both the colour bitmap (XOR) and the 1-bit transparency
// mask (AND) below it. Mask bits become the alpha plane, which keeps every colour exact
// whatever the depth; 32-bit entries carry their own alpha, and the mask is used only
// when that alpha is zero everywhere (icons written before alpha existed).
//
// The format has no texts of its own; failures say "Not an icon file" for what does not
// begin with an icon directory, "Corrupted icon file" for a broken directory or image,
// and "Icon image not present" for a frame beyond the directory's count. PNG entries
// keep the PNG decoder's text.
#include "codecs.h"

#include <cstring>

#include "bmp_dib.h"

namespace imaging {
namespace {

constexpr const char *kNotIconText = "Not an icon file";
constexpr const char *kCorruptedText = "Corrupted icon file";
constexpr const char *kNoImageText = "Icon image not present";

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint16_t kTypeIcon = 1;
constexpr uint16_t kTypeCursor = 2;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool Fail(CxImage &image, const char *text) {
    image.SetLastError(text);
    return false;
}

bool DecodePngEntry(CxImage &image, const uint8_t *entry, size_t bytes) {
    if (DecodePng(image, entry, bytes, 0))
        return true;
    const char *text = image.GetLastError();
    if (text == nullptr || text[0] == '\0')
        image.SetLastError(kCorruptedText);
    return false;
}

// Turns the set bits of the AND mask into transparent pixels of the alpha plane.
bool ApplyMask(CxImage &image, const bmp::DibInfo &xor_, const uint8_t *mask) {
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    const size_t stride = DibStride(width, 1);
    for (uint32_t r = 0; r < height; ++r) {
        const uint8_t *bits = mask + stride * r;
        const uint32_t y = xor_.topDown ? r : height - 1 - r;
        for (uint32_t x = 0; x < width; ++x) {
            if ((bits[x >> 3] & (0x80 >> (x & 7))) == 0)
                continue;
            if (!image.AlphaIsValid() && !image.AlphaCreate())
                return false;
            image.AlphaGetRow(y)[x] = 0;
        }
    }
    return true;
}

bool DecodeDibEntry(CxImage &image, const uint8_t *entry, size_t bytes, size_t fileSize) {
    bmp::DibInfo info;
    if (bmp::ReadDibHeader(entry, bytes, info) != bmp::DibFault::None ||
        info.compression == bmp::DibCompression::Rle8 ||
        info.compression == bmp::DibCompression::Rle4)
        return Fail(image, kCorruptedText);
    // The header's height covers the colour bitmap and the mask.
    bmp::DibInfo xor_ = info;
    xor_.height = info.height / 2;
    if (xor_.bitCount == 32 && xor_.compression == bmp::DibCompression::Rgb)
        xor_.alphaMask = 0xFF000000;
    xor_.zeroAlphaIsUnused = true;

    const uint64_t tableBytes = bmp::DeclaredTableBytes(info);
    if (tableBytes > bytes - info.tableOffset)
        return Fail(image, kCorruptedText);
    bmp::ColourTable colours;
    if (bmp::ReadColourTable(entry + info.tableOffset, static_cast<size_t>(tableBytes), fileSize,
                             info, colours) != bmp::DibFault::None)
        return Fail(image, kCorruptedText);
    const size_t bitsStart = info.tableOffset + static_cast<size_t>(tableBytes);
    switch (bmp::DecodeDibPixels(image, xor_, colours, entry + bitsStart, bytes - bitsStart)) {
    case bmp::DibFault::None:
        break;
    case bmp::DibFault::CreateFailed:
        return false; // CxImage::Create has said why
    default:
        return Fail(image, kCorruptedText);
    }

    // A mask cut off or left out (seen after 32-bit images) leaves the image opaque.
    const uint64_t maskStart = bitsStart + bmp::PixelArrayBytes(xor_, xor_.height);
    bmp::DibInfo maskInfo = xor_;
    maskInfo.bitCount = 1;
    const uint64_t maskBytes = bmp::PixelArrayBytes(maskInfo, xor_.height);
    if (image.AlphaIsValid() || maskStart + maskBytes > bytes)
        return true;
    return ApplyMask(image, xor_, entry + maskStart) || Fail(image, kCorruptedText);
}

} // namespace

bool DecodeIco(CxImage &image, const uint8_t *data, size_t size, uint32_t frame) {
    if (data == nullptr || size < kDirectoryHeaderSize)
        return Fail(image, kNotIconText);
    const uint16_t reserved = bmp::ReadLe16(data);
    const uint16_t type = bmp::ReadLe16(data + 2);
    const uint16_t count = bmp::ReadLe16(data + 4);
    if (reserved != 0 || (type != kTypeIcon && type != kTypeCursor) || count == 0)
        return Fail(image, kNotIconText);
    const size_t directoryEnd = kDirectoryHeaderSize + kEntrySize * count;
    if (directoryEnd > size)
        return Fail(image, kCorruptedText);
    if (frame >= count)
        return Fail(image, kNoImageText);

    const uint8_t *dirEntry = data + kDirectoryHeaderSize + kEntrySize * frame;
    uint32_t bytes = bmp::ReadLe32(dirEntry + 8);
    const uint32_t offset = bmp::ReadLe32(dirEntry + 12);
    if (offset < directoryEnd || offset >= size || bytes > size - offset)
        return Fail(image, kCorruptedText);
    const uint8_t *entry = data + offset;
    if (bytes >= sizeof kPngSignature &&
        std::memcmp(entry, kPngSignature, sizeof kPngSignature) == 0) {
        if (!DecodePngEntry(image, entry, bytes))
            return false;
    } else {
        // A size too small for even the bitmap header is no size at all (some cursor
        // writers leave it so): the bitmap then runs to the end of the file. A size that
        // holds the header but not the pixels means the image is cut off.
        if (bytes < kInfoHeaderSize)
            bytes = static_cast<uint32_t>(size - offset);
        if (!DecodeDibEntry(image, entry, bytes, size))
            return false;
    }
    image.SetNumFrames(count);
    return true;
}

} // namespace imaging
