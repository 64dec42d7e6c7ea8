// WritePackedDib: hands a record out as a new packed DIB block that the caller owns.
#include <cstring>

#include "bit_image.h"
#include "dib_layout.h"

namespace {

void WriteColour(unsigned char *entry, unsigned char level) {
    entry[0] = level; // blue
    entry[1] = level; // green
    entry[2] = level; // red
    entry[3] = 0;
}

void WriteHeader(unsigned char *block, const TR_BitImage *image) {
    dib::WriteU32(block, dib::kHeaderSize);
    dib::WriteU32(block + dib::kWidth, static_cast<uint32_t>(image->width));
    int32_t height = image->topDown ? -image->height : image->height;
    dib::WriteU32(block + dib::kHeight, static_cast<uint32_t>(height));
    dib::WriteU16(block + dib::kPlanes, 1);
    dib::WriteU16(block + dib::kBitCount, 1);
    dib::WriteU32(block + dib::kCompression, 0); // BI_RGB
    dib::WriteU32(block + dib::kSizeImage, static_cast<uint32_t>(image->byteCount));
    dib::WriteU32(block + dib::kXPelsPerMeter, 0);
    dib::WriteU32(block + dib::kYPelsPerMeter, 0);
    dib::WriteU32(block + dib::kClrUsed, 2);
    dib::WriteU32(block + dib::kClrImportant, 2);
    unsigned char entry0 = image->zeroIsBlack ? 0 : 255;
    WriteColour(block + dib::kColourTable, entry0);
    WriteColour(block + dib::kColourTable + 4, static_cast<unsigned char>(255 - entry0));
}

} // namespace

HGLOBAL WritePackedDib(const TR_BitImage *image) {
    size_t rows = static_cast<size_t>(image->byteCount);
    HGLOBAL dib = GlobalAlloc(GHND, dib::kRows + rows);
    if (dib == nullptr)
        return nullptr;
    auto *block = static_cast<unsigned char *>(GlobalLock(dib));
    if (block == nullptr) {
        GlobalFree(dib);
        return nullptr;
    }
    WriteHeader(block, image);
    if (rows > 0)
        std::memcpy(block + dib::kRows, image->bits, rows);
    GlobalUnlock(dib);
    return dib;
}
