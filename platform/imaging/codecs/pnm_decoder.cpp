// Decodes portable anymaps: bitmaps (P1, P4) into 1-bit images whose colour table puts
// white at 0 and black at 1, as the files do; grey maps (P2, P5, and PAM of depth 1 or 2)
// into 8-bit grey; pixmaps (P3, P6, and PAM of depth 3 or 4) into 24 bits. Samples of any
// maximum value are scaled to 8 bits; PAM's extra channel becomes the alpha plane.
#include <cstring>

#include "jasper_family.h"
#include "pnm_header.h"

namespace imaging::jasper {
namespace {

bool Multiply(uint64_t a, uint64_t b, uint64_t &product) {
    return !__builtin_mul_overflow(a, b, &product);
}

// Refuses headers whose raster cannot be in the bytes that follow, before anything is
// allocated: raw rasters must be there whole, and every plain sample takes at least one
// byte.
bool RasterFits(const PnmHeader &header, size_t available) {
    uint64_t samples = 0;
    if (!Multiply(header.width, header.height, samples) ||
        !Multiply(samples, header.channels, samples))
        return false;
    if (header.plain)
        return samples <= available;
    if (header.kind == 4) {
        uint64_t rowBytes = (uint64_t{header.width} + 7) / 8;
        uint64_t bytes = 0;
        return Multiply(rowBytes, header.height, bytes) && bytes <= available;
    }
    uint64_t bytes = 0;
    return Multiply(samples, header.maxValue > 255 ? 2 : 1, bytes) && bytes <= available;
}

// Gives the samples of the raster in file order, raw or plain.
class SampleSource {
  public:
    SampleSource(const PnmHeader &header, const uint8_t *data, size_t size)
        : reader_(data, size, header.rasterOffset), data_(data), plain_(header.plain),
          wide_(header.maxValue > 255), bitmap_(header.kind == 1) {}

    bool Next(uint32_t &value) {
        if (!plain_) {
            // RasterFits has checked that every raw sample is present.
            size_t pos = reader_.Position();
            value = wide_ ? (uint32_t{data_[pos]} << 8) | data_[pos + 1] : data_[pos];
            for (int i = wide_ ? 2 : 1; i > 0; --i)
                reader_.Advance();
            return true;
        }
        reader_.SkipSpace(true);
        if (bitmap_) {
            // Plain bitmap digits need no separator between them.
            int c = reader_.Peek();
            if (c != '0' && c != '1')
                return false;
            reader_.Advance();
            value = static_cast<uint32_t>(c - '0');
            return true;
        }
        return reader_.ReadNumber(65535, value);
    }

  private:
    HeaderReader reader_;
    const uint8_t *data_;
    bool plain_;
    bool wide_;
    bool bitmap_;
};

bool DecodeRawBitmap(CxImage &image, const PnmHeader &header, const uint8_t *data) {
    const size_t rowBytes = (size_t{header.width} + 7) / 8;
    const uint32_t spareBits = static_cast<uint32_t>(rowBytes * 8 - header.width);
    const uint8_t lastMask = static_cast<uint8_t>(0xFF << spareBits);
    const uint8_t *source = data + header.rasterOffset;
    for (uint32_t y = 0; y < header.height; ++y, source += rowBytes) {
        uint8_t *row = image.GetRow(y);
        std::memcpy(row, source, rowBytes);
        row[rowBytes - 1] &= lastMask;
    }
    return true;
}

bool DecodePlainBitmap(CxImage &image, const PnmHeader &header, SampleSource &source) {
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t *row = image.GetRow(y);
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t bit = 0;
            if (!source.Next(bit))
                return false;
            if (bit != 0)
                row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return true;
}

bool DecodeSamples(CxImage &image, const PnmHeader &header, SampleSource &source,
                   const SampleScaler &scale) {
    const bool colour = header.channels >= 3;
    const bool alpha = header.channels == 2 || header.channels == 4;
    uint32_t sample[4] = {};
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t *row = image.GetRow(y);
        uint8_t *alphaRow = alpha ? image.AlphaGetRow(y) : nullptr;
        for (uint32_t x = 0; x < header.width; ++x) {
            for (uint32_t c = 0; c < header.channels; ++c)
                if (!source.Next(sample[c]))
                    return false;
            if (colour) {
                row[3 * x] = scale(sample[2]);
                row[3 * x + 1] = scale(sample[1]);
                row[3 * x + 2] = scale(sample[0]);
            } else {
                row[x] = scale(sample[0]);
            }
            if (alphaRow != nullptr)
                alphaRow[x] = scale(sample[header.channels - 1]);
        }
    }
    return true;
}

} // namespace

bool DecodePnm(CxImage &image, const uint8_t *data, size_t size) {
    PnmHeader header;
    if (!ReadPnmHeader(data, size, header) || !RasterFits(header, size - header.rasterOffset)) {
        image.SetLastError(kLoadText);
        return false;
    }
    const uint32_t bpp = header.IsBitmap() ? 1 : header.channels >= 3 ? 24 : 8;
    if (image.Create(header.width, header.height, bpp, CXIMAGE_FORMAT_PNM) == nullptr)
        return false; // Create has left its text

    SampleSource source(header, data, size);
    if (header.IsBitmap()) {
        // In a bitmap 1 is black.
        image.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
        image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
        bool ok = header.plain ? DecodePlainBitmap(image, header, source)
                               : DecodeRawBitmap(image, header, data);
        if (!ok)
            image.SetLastError(kLoadText);
        return ok;
    }
    if ((header.channels == 2 || header.channels == 4) && !image.AlphaCreate()) {
        image.SetLastError(kAlphaNoMemoryText);
        return false;
    }
    SampleScaler scale;
    if (!scale.Init(header.maxValue)) {
        image.SetLastError(kNoMemoryText);
        return false;
    }
    if (!DecodeSamples(image, header, source, scale)) {
        image.SetLastError(kLoadText);
        return false;
    }
    return true;
}

} // namespace imaging::jasper
