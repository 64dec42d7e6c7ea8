// Parsing a DIB's info header and colour table, for BMP files and icon entries alike.
// Every field is held against the bytes present; the headers of OS/2 and of each
// Windows version are told apart by their size.
#include "bmp_dib.h"

#include <algorithm>
#include <climits>

namespace imaging::bmp {
namespace {

// Compression codes as stored in the header.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3; // OS/2 2.x: Huffman 1D
constexpr uint32_t kBiJpeg = 4;      // OS/2 2.x: RLE24
constexpr uint32_t kBiPng = 5;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr uint32_t kBiCmyk = 11;
constexpr uint32_t kBiCmykRle4 = 13;

// Densities above this (25,400 dots per inch) come only from corrupt headers.
constexpr int32_t kMaxPelsPerMeter = 1'000'000;

bool IsWindowsInfoSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsOs2InfoSize(uint32_t size) {
    return size == 16 || size == 64;
}

DibFault ReadCompression(uint32_t code, bool os2, DibInfo &info, bool &alphaBitfields) {
    alphaBitfields = false;
    switch (code) {
    case kBiRgb:
        info.compression = DibCompression::Rgb;
        return DibFault::None;
    case kBiRle8:
        info.compression = DibCompression::Rle8;
        return DibFault::None;
    case kBiRle4:
        info.compression = DibCompression::Rle4;
        return DibFault::None;
    case kBiBitfields:
        if (os2)
            return DibFault::UnsupportedCompression; // Huffman 1D
        info.compression = DibCompression::Bitfields;
        return DibFault::None;
    case kBiAlphaBitfields:
        info.compression = DibCompression::Bitfields;
        alphaBitfields = true;
        return DibFault::None;
    case kBiJpeg:
    case kBiPng:
        return DibFault::UnsupportedCompression;
    default:
        if (code >= kBiCmyk && code <= kBiCmykRle4)
            return DibFault::UnsupportedCompression;
        return DibFault::UnknownCompression;
    }
}

bool IsValidBitCount(uint32_t bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
           bits == 32;
}

// The masks of a 16 or 32-bit bitmap: from the header, from the bytes after a 40-byte
// header, or the defaults of the uncompressed layouts.
DibFault ReadMasks(const uint8_t *dib, size_t size, bool alphaBitfields, DibInfo &info) {
    const uint32_t headerSize = info.headerSize;
    const bool windows = IsWindowsInfoSize(headerSize);
    if (info.compression != DibCompression::Bitfields) {
        if (info.bitCount == 16) {
            info.redMask = 0x7C00;
            info.greenMask = 0x03E0;
            info.blueMask = 0x001F;
        } else if (info.bitCount == 32) {
            info.redMask = 0x00FF0000;
            info.greenMask = 0x0000FF00;
            info.blueMask = 0x000000FF;
            // Version 3 and later headers may name an alpha channel even without bit
            // fields; the colour channels keep their fixed places.
            if (windows && headerSize >= 56)
                info.alphaMask = ReadLe32(dib + 52);
        }
        return DibFault::None;
    }
    if (info.bitCount != 16 && info.bitCount != 32)
        return DibFault::BadHeader;
    const uint8_t *masks = dib + 40;
    size_t maskBytes = alphaBitfields ? 16 : 12;
    if (headerSize == 40) {
        if (size < 40 + maskBytes)
            return DibFault::BadHeader;
        info.tableOffset = 40 + maskBytes;
    } else if (!windows) {
        return DibFault::BadHeader;
    } else {
        maskBytes = headerSize >= 56 ? 16 : 12;
    }
    info.redMask = ReadLe32(masks);
    info.greenMask = ReadLe32(masks + 4);
    info.blueMask = ReadLe32(masks + 8);
    info.alphaMask = maskBytes == 16 ? ReadLe32(masks + 12) : 0;
    const uint64_t limit = info.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    if (info.redMask == 0 || info.greenMask == 0 || info.blueMask == 0 || info.redMask > limit ||
        info.greenMask > limit || info.blueMask > limit || info.alphaMask > limit)
        return DibFault::BadHeader;
    return DibFault::None;
}

DibFault ReadCoreHeader(const uint8_t *dib, size_t size, DibInfo &info) {
    if (size < 12)
        return DibFault::BadHeader;
    info.width = ReadLe16(dib + 4);
    info.height = ReadLe16(dib + 6);
    const uint32_t planes = ReadLe16(dib + 8);
    info.bitCount = ReadLe16(dib + 10);
    info.threeByteTable = true;
    info.tableOffset = 12;
    if (planes != 1 || !IsValidBitCount(info.bitCount) || info.bitCount == 16 ||
        info.bitCount == 32)
        return DibFault::BadHeader;
    return DibFault::None;
}

} // namespace

DibFault ReadDibHeader(const uint8_t *dib, size_t size, DibInfo &info) {
    info = DibInfo{};
    if (size < 4)
        return DibFault::BadHeader;
    info.headerSize = ReadLe32(dib);
    if (info.headerSize == 12)
        return ReadCoreHeader(dib, size, info);
    const bool os2 = IsOs2InfoSize(info.headerSize);
    if (!os2 && !IsWindowsInfoSize(info.headerSize))
        return DibFault::BadHeader;
    if (size < info.headerSize)
        return DibFault::BadHeader;
    info.tableOffset = info.headerSize;

    const int32_t width = static_cast<int32_t>(ReadLe32(dib + 4));
    const int32_t height = static_cast<int32_t>(ReadLe32(dib + 8));
    const uint32_t planes = ReadLe16(dib + 12);
    info.bitCount = ReadLe16(dib + 14);
    uint32_t compression = kBiRgb;
    if (info.headerSize >= 40) {
        compression = ReadLe32(dib + 16);
        info.sizeImage = ReadLe32(dib + 20);
        info.xPelsPerMeter = static_cast<int32_t>(ReadLe32(dib + 24));
        info.yPelsPerMeter = static_cast<int32_t>(ReadLe32(dib + 28));
        info.coloursUsed = ReadLe32(dib + 32);
    }
    bool alphaBitfields = false;
    if (DibFault fault = ReadCompression(compression, os2, info, alphaBitfields);
        fault != DibFault::None)
        return fault;

    if (width < 0 || height == INT32_MIN || planes != 1 || !IsValidBitCount(info.bitCount))
        return DibFault::BadHeader;
    info.width = static_cast<uint32_t>(width);
    info.topDown = height < 0;
    info.height = static_cast<uint32_t>(height < 0 ? -height : height);

    const bool rle =
        info.compression == DibCompression::Rle8 || info.compression == DibCompression::Rle4;
    if ((info.compression == DibCompression::Rle8 && info.bitCount != 8) ||
        (info.compression == DibCompression::Rle4 && info.bitCount != 4) || (rle && info.topDown))
        return DibFault::BadHeader;
    // The stored size of the pixels cannot exceed what follows the header.
    if (info.sizeImage > size)
        return DibFault::BadHeader;
    if (info.xPelsPerMeter > kMaxPelsPerMeter || info.yPelsPerMeter > kMaxPelsPerMeter)
        return DibFault::BadHeader;
    return ReadMasks(dib, size, alphaBitfields, info);
}

uint64_t DeclaredTableBytes(const DibInfo &info) {
    const uint64_t entrySize = info.threeByteTable ? 3 : 4;
    uint64_t entries = info.coloursUsed;
    if (info.bitCount <= 8 && (entries == 0 || info.threeByteTable))
        entries = uint64_t{1} << info.bitCount;
    return entries * entrySize;
}

DibFault ReadColourTable(const uint8_t *table, size_t available, size_t fileSize,
                         const DibInfo &info, ColourTable &colours) {
    colours = ColourTable{};
    const size_t entrySize = info.threeByteTable ? 3 : 4;
    if (static_cast<uint64_t>(info.coloursUsed) * entrySize > fileSize)
        return DibFault::BadHeader;
    if (info.bitCount > 8)
        return DibFault::None;
    const uint64_t declared = DeclaredTableBytes(info) / entrySize;
    const uint64_t fits = available / entrySize;
    colours.count =
        static_cast<uint32_t>(std::min<uint64_t>({declared, fits, uint64_t{1} << info.bitCount}));
    if (colours.count == 0)
        return DibFault::BadHeader;
    for (uint32_t i = 0; i < colours.count; ++i) {
        const uint8_t *entry = table + static_cast<size_t>(i) * entrySize;
        colours.entries[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
    }
    return DibFault::None;
}

uint64_t PixelArrayBytes(const DibInfo &info, uint32_t rows) {
    const uint64_t rowBits = static_cast<uint64_t>(info.width) * info.bitCount;
    return ((rowBits + 31) / 32) * 4 * rows;
}

bool RefusedByCreate(CxImage &image, uint32_t width, uint32_t height) {
    if (width != 0 && height != 0 && width <= kMaxDimension && height <= kMaxDimension &&
        static_cast<uint64_t>(width) * height <= image.GetMaxPixels())
        return false;
    image.Create(width, height, 1, image.GetType()); // fails before allocating
    return true;
}

int32_t DpiFromPelsPerMeter(int32_t pelsPerMeter) {
    if (pelsPerMeter <= 0)
        return 0;
    // 0.0254 metres to the inch, rounded to the nearest whole dot.
    return static_cast<int32_t>((static_cast<int64_t>(pelsPerMeter) * 254 + 5000) / 10000);
}

} // namespace imaging::bmp
