// The PNG decoder (type code 4), through libpng: every colour type and depth, interlaced
// or not. Palette and grey images of 1, 2, 4 and 8 bits keep their indices (2 bits become
// 4), 16-bit samples are cut to 8, grey+alpha becomes 8-bit grey plus the alpha plane,
// colour 24 bits (plus the alpha plane for RGBA). tRNS becomes a transparent index, an
// alpha palette, a transparent colour or, for 16-bit images, alpha. pHYs in metres gives
// the resolution. Failures leave libpng's own message, or the texts of png_reader.h.
#include <cstring>
#include <memory>
#include <vector>

#include "codecs.h"
#include "png_reader.h"
#include "png_rows.h"

namespace imaging {
namespace {

using pngread::PngReader;

// Cannot happen for the colour types libpng accepts; kept so that a surprise fails cleanly.
constexpr const char *kUnsupportedLayoutText = "PNG row layout not supported";

struct ReaderGuard {
    PngReader &reader;
    ~ReaderGuard() { pngread::PngDestroy(reader); }
};

bool Fail(CxImage &image, const char *text) {
    image.SetLastError(text);
    return false;
}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    bool hasTrns = false;
};

// How the file's pixels reach the image.
struct Plan {
    uint32_t bpp = 8;
    bool widenTwoBits = false; // 2-bit rows widened to 4 after reading
    uint8_t widenScale = 1;    // 1 keeps palette indices, 5 puts grey onto the 4-bit ramp
    int splitBytes = 0;        // 0: rows go straight into the image; 2: grey+alpha; 4: BGRA
    pngread::PngTransforms transforms{};
};

Header ReadHeader(const PngReader &reader) {
    Header h;
    int interlace = 0;
    png_get_IHDR(reader.png, reader.info, &h.width, &h.height, &h.depth, &h.colourType, &interlace,
                 nullptr, nullptr);
    h.interlaced = interlace != PNG_INTERLACE_NONE;
    h.hasTrns = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    return h;
}

Plan MakePlan(const Header &h) {
    Plan plan;
    bool sixteen = h.depth == 16;
    plan.transforms.strip16 = sixteen;
    switch (h.colourType) {
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_GRAY:
        // A 16-bit transparent grey would match more pixels once cut to 8 bits: it
        // becomes alpha, decided on the full samples.
        if (sixteen && h.hasTrns) {
            plan.transforms.trnsToAlpha = true;
            plan.splitBytes = 2;
        }
        plan.bpp = h.depth == 1 ? 1 : h.depth <= 4 ? 4 : 8;
        plan.widenTwoBits = h.depth == 2;
        plan.widenScale = h.colourType == PNG_COLOR_TYPE_GRAY ? 5 : 1;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        plan.splitBytes = 2;
        break;
    case PNG_COLOR_TYPE_RGB:
        plan.bpp = 24;
        plan.transforms.bgr = true;
        if (sixteen && h.hasTrns) {
            plan.transforms.trnsToAlpha = true;
            plan.splitBytes = 4;
        }
        break;
    default: // PNG_COLOR_TYPE_RGB_ALPHA; libpng has refused every other type
        plan.bpp = 24;
        plan.transforms.bgr = true;
        plan.splitBytes = 4;
        break;
    }
    plan.transforms.deinterlace = plan.splitBytes == 0;
    return plan;
}

void SetPalette(CxImage &image, const PngReader &reader) {
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(reader.png, reader.info, &colours, &count))
        return;
    // Indices beyond the file's palette show black rather than a stray grey.
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
        bool inFile = static_cast<int>(i) < count;
        image.SetPaletteColor(
            i, inFile ? MakeRGBQuad(colours[i].red, colours[i].green, colours[i].blue)
                      : MakeRGBQuad(0, 0, 0));
    }
}

// A palette whose only see-through entry is fully transparent gets a transparent index;
// any other partial transparency becomes an alpha palette.
void SetPaletteTransparency(CxImage &image, const png_bytep alphas, int count) {
    int transparent = -1;
    bool onlyOneClear = true;
    for (int i = 0; i < count && i < static_cast<int>(image.GetNumColors()); ++i) {
        if (alphas[i] == 255)
            continue;
        if (alphas[i] != 0 || transparent >= 0)
            onlyOneClear = false;
        transparent = i;
    }
    if (transparent < 0)
        return;
    if (onlyOneClear) {
        image.SetTransIndex(transparent);
        return;
    }
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
        RGBQUAD entry = image.GetPaletteColor(i);
        entry.rgbReserved = static_cast<int>(i) < count ? alphas[i] : 255;
        image.SetPaletteColor(i, entry);
    }
    image.AlphaPaletteEnable(true);
}

void SetTransparency(CxImage &image, const PngReader &reader, const Header &h, const Plan &plan) {
    if (!h.hasTrns || plan.transforms.trnsToAlpha)
        return;
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    if (!png_get_tRNS(reader.png, reader.info, &alphas, &count, &colour))
        return;
    if (h.colourType == PNG_COLOR_TYPE_PALETTE) {
        if (alphas != nullptr)
            SetPaletteTransparency(image, alphas, count);
    } else if (h.colourType == PNG_COLOR_TYPE_GRAY && colour != nullptr) {
        // A level the depth cannot hold matches no pixel.
        if (colour->gray < (1u << h.depth))
            image.SetTransIndex(h.depth == 2 ? colour->gray * 5 : colour->gray);
    } else if (h.colourType == PNG_COLOR_TYPE_RGB && colour != nullptr) {
        if (colour->red <= 255 && colour->green <= 255 && colour->blue <= 255) {
            image.SetTransColor(MakeRGBQuad(static_cast<uint8_t>(colour->red),
                                            static_cast<uint8_t>(colour->green),
                                            static_cast<uint8_t>(colour->blue)));
            image.EnableTransColor(true);
        }
    }
}

void SetResolution(CxImage &image, const PngReader &reader) {
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    if (!png_get_pHYs(reader.png, reader.info, &x, &y, &unit) || unit != PNG_RESOLUTION_METER)
        return;
    // Pixels per metre to dots per inch: × 0.0254, kept exact (8000 px/m is 203.2 dpi).
    image.SetExactResolution(x * 0.0254, y * 0.0254);
}

bool ReadStraight(CxImage &image, PngReader &reader, const Plan &plan) {
    std::vector<png_bytep> rows(image.GetHeight());
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        rows[y] = image.GetRow(y);
    if (!pngread::PngReadImage(reader, rows.data()))
        return Fail(image, reader.message);
    if (plan.widenTwoBits)
        for (uint32_t y = 0; y < image.GetHeight(); ++y)
            pngrows::WidenTwoBitRow(image.GetRow(y), image.GetWidth(), plan.widenScale);
    return true;
}

// Rows with an alpha sample are split as they arrive; an interlaced file is read pass by
// pass and each pass's pixels are put at their Adam7 positions.
bool ReadSplit(CxImage &image, PngReader &reader, const Plan &plan, bool interlaced,
               size_t rowBytes) {
    if (!image.AlphaCreate())
        return Fail(image, kCreateNoMemoryText);
    std::vector<uint8_t> scratch(rowBytes);
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    const int passes = interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1;
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t firstY = interlaced ? static_cast<uint32_t>(PNG_PASS_START_ROW(pass)) : 0;
        uint32_t stepY = interlaced ? 1u << PNG_PASS_ROW_SHIFT(pass) : 1;
        uint32_t rows = interlaced ? static_cast<uint32_t>(PNG_PASS_ROWS(height, pass)) : height;
        pngrows::Placement place{interlaced ? static_cast<uint32_t>(PNG_PASS_START_COL(pass)) : 0,
                                 interlaced ? 1u << PNG_PASS_COL_SHIFT(pass) : 1,
                                 interlaced ? static_cast<uint32_t>(PNG_PASS_COLS(width, pass))
                                            : width};
        if (rows == 0 || place.count == 0)
            continue;
        for (uint32_t r = 0; r < rows; ++r) {
            if (!pngread::PngReadRow(reader, scratch.data()))
                return Fail(image, reader.message);
            uint32_t y = firstY + r * stepY;
            if (plan.splitBytes == 2)
                pngrows::SplitGreyAlpha(scratch.data(), place, image.GetRow(y),
                                        image.AlphaGetRow(y));
            else
                pngrows::SplitBgra(scratch.data(), place, image.GetRow(y), image.AlphaGetRow(y));
        }
    }
    return true;
}

// A file that begins with part of the signature and then ends is short, not foreign.
bool FailForSignature(CxImage &image, const uint8_t *data, size_t size) {
    return Fail(image, size > 0 && size < 8 && png_sig_cmp(data, 0, size) == 0
                           ? pngread::kReadErrorText
                           : pngread::kNotPngText);
}

} // namespace

bool DecodePng(CxImage &image, const uint8_t *data, size_t size, uint32_t) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return FailForSignature(image, data, size);
    auto reader = std::make_unique<PngReader>();
    ReaderGuard guard{*reader};
    if (!pngread::PngReadInfo(*reader, data, size))
        return Fail(image, reader->message);

    const Header header = ReadHeader(*reader);
    const Plan plan = MakePlan(header);
    if (image.Create(header.width, header.height, plan.bpp, CXIMAGE_FORMAT_PNG) == nullptr)
        return false;
    // Grey images keep the grey ramp that Create gives.
    if (header.colourType == PNG_COLOR_TYPE_PALETTE)
        SetPalette(image, *reader);
    SetTransparency(image, *reader, header, plan);
    SetResolution(image, *reader);

    size_t rowBytes = 0;
    if (!pngread::PngSetTransforms(*reader, plan.transforms, rowBytes))
        return Fail(image, reader->message);
    // libpng's rows must fit where they are written: the image's rows, or the scratch row
    // that is split pixel by pixel.
    bool fits = plan.splitBytes == 0
                    ? rowBytes != 0 && rowBytes <= image.GetEffWidth()
                    : rowBytes == static_cast<size_t>(header.width) * plan.splitBytes;
    if (!fits)
        return Fail(image, kUnsupportedLayoutText);
    return plan.splitBytes == 0 ? ReadStraight(image, *reader, plan)
                                : ReadSplit(image, *reader, plan, header.interlaced, rowBytes);
}

} // namespace imaging
