// Turning a DIB's pixel array into the image: palette rows copied as they are (2 bits
// widened to 4), 24-bit rows copied, 16 and 32-bit pixels taken apart by their channel
// masks into 24 bits plus alpha, and the run-length formats handed to the RLE reader.
#include "bmp_dib.h"

#include <cstring>

#include "bmp_rle.h"

namespace imaging::bmp {
namespace {

// One colour channel of a 16 or 32-bit pixel, scaled from its own width to 8 bits with
// rounding, so that a 5-bit 31 becomes 255 and a 10-bit 512 becomes 128.
class Channel {
  public:
    explicit Channel(uint32_t mask) : mask_(mask) {
        if (mask == 0)
            return;
        while (((mask >> shift_) & 1) == 0)
            ++shift_;
        max_ = mask >> shift_;
        useTable_ = max_ < 256;
        if (useTable_)
            for (uint32_t v = 0; v <= max_; ++v)
                table_[v] = Scale(v);
    }

    uint8_t operator()(uint32_t pixel) const {
        const uint32_t v = (pixel & mask_) >> shift_;
        return useTable_ ? table_[v] : Scale(v);
    }

  private:
    uint8_t Scale(uint64_t v) const {
        return static_cast<uint8_t>((v * 255 * 2 + max_) / (2 * static_cast<uint64_t>(max_)));
    }

    uint32_t mask_;
    uint32_t shift_ = 0;
    uint32_t max_ = 0;
    bool useTable_ = false;
    uint8_t table_[256] = {};
};

// The image row that file row `r` (in file order) lands on.
uint32_t TargetRow(const DibInfo &info, uint32_t r) {
    return info.topDown ? r : info.height - 1 - r;
}

uint32_t TargetBpp(const DibInfo &info) {
    if (info.bitCount == 2)
        return 4;
    return info.bitCount <= 8 ? info.bitCount : 24;
}

// Palette index of pixel x in a packed row of `bits` bits per pixel.
uint8_t IndexAt(const uint8_t *row, uint32_t x, uint32_t bits) {
    const uint32_t perByte = 8 / bits;
    const uint32_t shift = (perByte - 1 - x % perByte) * bits;
    return static_cast<uint8_t>((row[x / perByte] >> shift) & ((1u << bits) - 1));
}

bool DecodePaletteRows(CxImage &image, const DibInfo &info, uint32_t colourCount,
                       const uint8_t *bits) {
    const size_t fileStride = static_cast<size_t>(PixelArrayBytes(info, 1));
    // A short colour table makes the missing indices errors rather than silent black.
    const bool checkIndices = colourCount < (1u << info.bitCount);
    for (uint32_t r = 0; r < info.height; ++r) {
        const uint8_t *source = bits + fileStride * r;
        uint8_t *target = image.GetRow(TargetRow(info, r));
        if (checkIndices)
            for (uint32_t x = 0; x < info.width; ++x)
                if (IndexAt(source, x, info.bitCount) >= colourCount)
                    return false;
        if (info.bitCount != 2) {
            std::memcpy(target, source, fileStride);
            continue;
        }
        for (uint32_t x = 0; x < info.width; ++x) {
            const uint8_t index = IndexAt(source, x, 2);
            target[x / 2] |= static_cast<uint8_t>((x & 1) ? index : index << 4);
        }
    }
    return true;
}

void Decode24BitRows(CxImage &image, const DibInfo &info, const uint8_t *bits) {
    const size_t fileStride = static_cast<size_t>(PixelArrayBytes(info, 1));
    for (uint32_t r = 0; r < info.height; ++r)
        std::memcpy(image.GetRow(TargetRow(info, r)), bits + fileStride * r, fileStride);
}

// 16 and 32-bit pixels; returns false only when the alpha plane cannot be allocated.
bool DecodeMaskedRows(CxImage &image, const DibInfo &info, const uint8_t *bits) {
    const size_t fileStride = static_cast<size_t>(PixelArrayBytes(info, 1));
    const Channel red(info.redMask), green(info.greenMask), blue(info.blueMask);
    const Channel alpha(info.alphaMask);
    const bool hasAlpha = info.alphaMask != 0;
    if (hasAlpha && !image.AlphaCreate())
        return false;
    const uint32_t bytesPerPixel = info.bitCount / 8;
    bool anyAlpha = false;
    for (uint32_t r = 0; r < info.height; ++r) {
        const uint8_t *source = bits + fileStride * r;
        const uint32_t y = TargetRow(info, r);
        uint8_t *target = image.GetRow(y);
        uint8_t *alphaRow = hasAlpha ? image.AlphaGetRow(y) : nullptr;
        for (uint32_t x = 0; x < info.width; ++x, source += bytesPerPixel, target += 3) {
            const uint32_t pixel = bytesPerPixel == 2 ? ReadLe16(source) : ReadLe32(source);
            target[0] = blue(pixel);
            target[1] = green(pixel);
            target[2] = red(pixel);
            if (alphaRow != nullptr) {
                alphaRow[x] = alpha(pixel);
                anyAlpha |= alphaRow[x] != 0;
            }
        }
    }
    if (hasAlpha && !anyAlpha && info.zeroAlphaIsUnused)
        image.AlphaDelete();
    return true;
}

} // namespace

DibFault DecodeDibPixels(CxImage &image, const DibInfo &info, const ColourTable &colours,
                         const uint8_t *bits, size_t size) {
    if (RefusedByCreate(image, info.width, info.height))
        return DibFault::CreateFailed;
    const bool rle =
        info.compression == DibCompression::Rle8 || info.compression == DibCompression::Rle4;
    if (!rle && PixelArrayBytes(info, info.height) > size)
        return DibFault::BadHeader;
    if (image.Create(info.width, info.height, TargetBpp(info), image.GetType()) == nullptr)
        return DibFault::CreateFailed;
    if (info.bitCount <= 8) {
        for (uint32_t i = 0; i < image.GetNumColors(); ++i)
            image.SetPaletteColor(i, i < colours.count ? colours.entries[i] : RGBQUAD{});
    }
    if (rle)
        return DecodeRle(image, bits, size, colours.count) ? DibFault::None : DibFault::BadHeader;
    if (info.bitCount <= 8)
        return DecodePaletteRows(image, info, colours.count, bits) ? DibFault::None
                                                                   : DibFault::BadHeader;
    if (info.bitCount == 24) {
        Decode24BitRows(image, info, bits);
        return DibFault::None;
    }
    return DecodeMaskedRows(image, info, bits) ? DibFault::None : DibFault::NoMemory;
}

} // namespace imaging::bmp
