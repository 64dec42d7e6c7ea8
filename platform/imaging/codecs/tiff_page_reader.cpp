// Direct readers for the common TIFF layouts (bi-level, palette, grey, 8-bit RGB, floating
// point), which decode each row straight into the image; anything else goes through
// libtiff's RGBA interface. Rows are kept in file order: the Orientation tag is not applied.
#include "tiff_page_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tiff_row_reader.h"
#include "tiff_texts.h"

namespace imaging::tiffpage {
namespace {

enum class Layout { Bilevel, Palette, Grey, Rgb8, Float, Other };

PageLayout ReadLayout(TIFF *tif) {
    PageLayout page;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &page.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &page.sampleFormat);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric))
        page.photometric = page.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    uint16_t count = 0;
    uint16_t *types = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &types) && count > 0 && types) {
        page.extraSamples = count;
        page.firstExtraType = types[0];
    }
    return page;
}

bool IsGrey(uint16_t photometric) {
    return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
}

Layout Classify(const PageLayout &p) {
    if (p.planar != PLANARCONFIG_CONTIG)
        return Layout::Other;
    uint16_t bps = p.bitsPerSample;
    if (p.sampleFormat == SAMPLEFORMAT_IEEEFP && (bps == 32 || bps == 64) &&
        ((IsGrey(p.photometric) && p.samplesPerPixel >= 1) ||
         (p.photometric == PHOTOMETRIC_RGB && p.samplesPerPixel >= 3)))
        return Layout::Float;
    if (p.sampleFormat != SAMPLEFORMAT_UINT && p.sampleFormat != SAMPLEFORMAT_VOID)
        return Layout::Other;
    if (p.samplesPerPixel == 1 && IsGrey(p.photometric) && bps == 1)
        return Layout::Bilevel;
    if (p.samplesPerPixel == 1 && p.photometric == PHOTOMETRIC_PALETTE &&
        (bps == 1 || bps == 2 || bps == 4 || bps == 8))
        return Layout::Palette;
    if (p.samplesPerPixel == 1 && IsGrey(p.photometric) && bps >= 2 && bps <= 16)
        return Layout::Grey;
    if (p.photometric == PHOTOMETRIC_RGB && bps == 8 && p.samplesPerPixel >= 3 &&
        p.extraSamples == p.samplesPerPixel - 3)
        return Layout::Rgb8;
    return Layout::Other;
}

uint8_t *CreateImage(CxImage &image, const PageLayout &page, uint32_t bpp) {
    uint8_t *pixels = image.Create(page.width, page.height, bpp, CXIMAGE_FORMAT_TIF);
    if (pixels == nullptr && image.GetLastError()[0] == '\0')
        image.SetLastError(kTiffCreateText);
    return pixels;
}

bool Finish(CxImage &image, const char *error) {
    if (error == nullptr)
        return true;
    image.SetLastError(error);
    return false;
}

bool IsAlpha(uint16_t extraType) {
    return extraType == EXTRASAMPLE_ASSOCALPHA || extraType == EXTRASAMPLE_UNASSALPHA;
}

// Colour back from a premultiplied sample.
uint8_t Unpremultiply(uint8_t value, uint8_t alpha) {
    if (alpha == 0 || alpha == 255)
        return value;
    return static_cast<uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// Rows are copied as they stand; only the colour table says which value is black, so a
// min-is-white page keeps its bits and reads correctly.
bool ReadBilevel(TIFF *tif, const PageLayout &page, CxImage &image, uint64_t maxAllocation) {
    if (!CreateImage(image, page, 1))
        return false;
    bool minIsWhite = page.photometric == PHOTOMETRIC_MINISWHITE;
    image.SetPaletteColor(0, minIsWhite ? MakeRGBQuad(255, 255, 255) : MakeRGBQuad(0, 0, 0));
    image.SetPaletteColor(1, minIsWhite ? MakeRGBQuad(0, 0, 0) : MakeRGBQuad(255, 255, 255));
    size_t bytes = (static_cast<size_t>(page.width) + 7) / 8;
    return Finish(image, ReadRows(tif, page.width, page.height, maxAllocation,
                                  [&](uint32_t y, const uint8_t *row) {
                                      std::memcpy(image.GetRow(y), row, bytes);
                                  }));
}

bool SetColormap(TIFF *tif, const PageLayout &page, CxImage &image) {
    uint16_t *red = nullptr;
    uint16_t *green = nullptr;
    uint16_t *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
        image.SetLastError(kTiffNoPaletteText);
        return false;
    }
    uint32_t entries = 1u << page.bitsPerSample;
    // Some writers store 8-bit values in the 16-bit table; scale only a true 16-bit table.
    bool eightBit = true;
    for (uint32_t i = 0; i < entries; ++i)
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255)
            eightBit = false;
    int shift = eightBit ? 0 : 8;
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
        RGBQUAD colour = MakeRGBQuad(0, 0, 0);
        if (i < entries)
            colour = MakeRGBQuad(static_cast<uint8_t>(red[i] >> shift),
                                 static_cast<uint8_t>(green[i] >> shift),
                                 static_cast<uint8_t>(blue[i] >> shift));
        image.SetPaletteColor(i, colour);
    }
    return true;
}

bool ReadPalette(TIFF *tif, const PageLayout &page, CxImage &image, uint64_t maxAllocation) {
    uint32_t bpp = page.bitsPerSample == 2 ? 4 : page.bitsPerSample;
    if (!CreateImage(image, page, bpp) || !SetColormap(tif, page, image))
        return false;
    size_t bytes = (static_cast<size_t>(page.width) * page.bitsPerSample + 7) / 8;
    bool twoBit = page.bitsPerSample == 2;
    return Finish(image, ReadRows(tif, page.width, page.height, maxAllocation,
                                  [&](uint32_t y, const uint8_t *row) {
                                      uint8_t *out = image.GetRow(y);
                                      if (!twoBit) {
                                          std::memcpy(out, row, bytes);
                                          return;
                                      }
                                      // Two pixels of 2 bits become two nibbles.
                                      for (uint32_t x = 0; x < page.width; x += 2) {
                                          uint8_t in = row[x / 4];
                                          int shift = 6 - 2 * static_cast<int>(x % 4);
                                          uint8_t hi = (in >> shift) & 3;
                                          uint8_t lo = (in >> (shift - 2)) & 3;
                                          out[x / 2] = static_cast<uint8_t>(hi << 4 | lo);
                                      }
                                  }));
}

// Sample x of a row of tightly packed samples of `bits` bits, first bit most significant.
uint32_t PackedSample(const uint8_t *row, uint32_t x, uint32_t bits) {
    uint64_t bit = uint64_t{x} * bits;
    uint32_t value = 0;
    for (uint32_t taken = 0; taken < bits;) {
        uint32_t inByte = 8 - static_cast<uint32_t>(bit % 8);
        uint32_t n = std::min(inByte, bits - taken);
        uint32_t chunk = (row[bit / 8] >> (inByte - n)) & ((1u << n) - 1);
        value = value << n | chunk;
        taken += n;
        bit += n;
    }
    return value;
}

bool ReadGrey(TIFF *tif, const PageLayout &page, CxImage &image, uint64_t maxAllocation) {
    if (!CreateImage(image, page, 8))
        return false;
    uint32_t bps = page.bitsPerSample;
    uint32_t max = (1u << bps) - 1;
    uint8_t flip = page.photometric == PHOTOMETRIC_MINISWHITE ? 255 : 0;
    return Finish(image, ReadRows(tif, page.width, page.height, maxAllocation,
                                  [&](uint32_t y, const uint8_t *row) {
                                      uint8_t *out = image.GetRow(y);
                                      for (uint32_t x = 0; x < page.width; ++x) {
                                          uint32_t v = 0;
                                          if (bps == 8) {
                                              v = row[x];
                                          } else if (bps == 16) {
                                              // libtiff hands 16-bit samples in host order.
                                              uint16_t s;
                                              std::memcpy(&s, row + 2 * size_t{x}, 2);
                                              v = s >> 8;
                                          } else {
                                              v = (PackedSample(row, x, bps) * 255 + max / 2) / max;
                                          }
                                          out[x] = static_cast<uint8_t>(v ^ flip);
                                      }
                                  }));
}

bool ReadRgb8(TIFF *tif, const PageLayout &page, CxImage &image, uint64_t maxAllocation) {
    if (!CreateImage(image, page, 24))
        return false;
    bool alpha = page.extraSamples > 0 && IsAlpha(page.firstExtraType);
    bool premultiplied = page.firstExtraType == EXTRASAMPLE_ASSOCALPHA;
    if (alpha && !image.AlphaCreate())
        return Finish(image, kTiffNoMemoryText);
    size_t step = page.samplesPerPixel;
    return Finish(image, ReadRows(tif, page.width, page.height, maxAllocation,
                                  [&](uint32_t y, const uint8_t *row) {
                                      uint8_t *out = image.GetRow(y);
                                      uint8_t *alphaRow = alpha ? image.AlphaGetRow(y) : nullptr;
                                      for (uint32_t x = 0; x < page.width; ++x, row += step) {
                                          uint8_t a = alphaRow ? row[3] : 255;
                                          if (alphaRow)
                                              alphaRow[x] = a;
                                          if (!premultiplied)
                                              a = 255;
                                          out[3 * x] = Unpremultiply(row[2], a);
                                          out[3 * x + 1] = Unpremultiply(row[1], a);
                                          out[3 * x + 2] = Unpremultiply(row[0], a);
                                      }
                                  }));
}

// Floating-point samples are taken as linear intensities from 0 to 1.
uint8_t FloatToByte(double v) {
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0));
}

bool ReadFloat(TIFF *tif, const PageLayout &page, CxImage &image, uint64_t maxAllocation) {
    bool grey = IsGrey(page.photometric);
    if (!CreateImage(image, page, grey ? 8 : 24))
        return false;
    size_t sampleBytes = page.bitsPerSample / 8;
    size_t step = page.samplesPerPixel;
    auto sample = [&](const uint8_t *row, size_t index) {
        if (sampleBytes == 4) {
            float f;
            std::memcpy(&f, row + index * 4, 4);
            return static_cast<double>(f);
        }
        double d;
        std::memcpy(&d, row + index * 8, 8);
        return d;
    };
    bool minIsWhite = page.photometric == PHOTOMETRIC_MINISWHITE;
    return Finish(image, ReadRows(tif, page.width, page.height, maxAllocation,
                                  [&](uint32_t y, const uint8_t *row) {
                                      uint8_t *out = image.GetRow(y);
                                      for (size_t x = 0; x < page.width; ++x) {
                                          size_t base = x * step;
                                          if (grey) {
                                              uint8_t v = FloatToByte(sample(row, base));
                                              out[x] = minIsWhite ? 255 - v : v;
                                              continue;
                                          }
                                          out[3 * x] = FloatToByte(sample(row, base + 2));
                                          out[3 * x + 1] = FloatToByte(sample(row, base + 1));
                                          out[3 * x + 2] = FloatToByte(sample(row, base));
                                      }
                                  }));
}

} // namespace

bool ReadPage(TIFF *tif, CxImage &image, uint64_t maxAllocation) {
    PageLayout page = ReadLayout(tif);
    switch (Classify(page)) {
    case Layout::Bilevel:
        return ReadBilevel(tif, page, image, maxAllocation);
    case Layout::Palette:
        return ReadPalette(tif, page, image, maxAllocation);
    case Layout::Grey:
        return ReadGrey(tif, page, image, maxAllocation);
    case Layout::Rgb8:
        return ReadRgb8(tif, page, image, maxAllocation);
    case Layout::Float:
        return ReadFloat(tif, page, image, maxAllocation);
    case Layout::Other:
        break;
    }
    return ReadPageAsRgba(tif, page, image, maxAllocation);
}

} // namespace imaging::tiffpage
