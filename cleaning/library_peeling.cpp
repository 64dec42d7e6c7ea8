// The per-page pipeline of the batch tool; see page_cleaner.h.
#include "library_peeling.h"

#include <bit>
#include <vector>

#include "globalmem.h"
#include "trimora.h"

namespace cleaning {

namespace {

const char *LibraryResultText(int32_t code) {
    switch (code) {
    case TR_OUT_OF_MEMORY:
        return "out of memory while removing borders";
    case TR_REFUSED:
        return "the border library refused the page";
    case TR_NULL_CONTEXT:
        return "out of memory: no border-library context";
    default:
        return "the border library failed";
    }
}

// True when the image's colour for index 0 is dark by the nearest-colour rule; the
// library itself only asks whether entry 0 is pure black, but for measuring we need the
// same answer the picture gives.
bool IndexZeroIsDark(const CxImage &image) {
    RGBQUAD zero = image.GetPaletteColor(0);
    RGBQUAD one = image.GetPaletteColor(1);
    int sumZero = zero.rgbRed + zero.rgbGreen + zero.rgbBlue;
    int sumOne = one.rgbRed + one.rgbGreen + one.rgbBlue;
    return sumZero < sumOne;
}

// Mask of the pixel bits in byte `byteIndex` of a row `width` pixels wide.
uint8_t PixelMask(uint32_t byteIndex, uint32_t width) {
    uint32_t firstPixel = byteIndex * 8;
    if (firstPixel + 8 <= width)
        return 0xFF;
    uint32_t pixels = width - firstPixel;
    return static_cast<uint8_t>(0xFF00u >> pixels);
}

} // namespace

bool RemoveBordersWithLibrary(const CxImage &oneBit, CxImage &result, std::string &error) {
    if (!oneBit.IsValid() || oneBit.GetBpp() != 1) {
        error = "page is not a 1-bit image";
        return false;
    }
    TR_Context *context = TR_Init();
    HGLOBAL dib = oneBit.CopyToHandle();
    int32_t code = dib != nullptr ? TR_Run(context, dib, 0) : TR_OUT_OF_MEMORY;
    GlobalFree(dib);
    HGLOBAL cleaned = TR_GetRemoveBordersImage(context);
    bool rebuilt = cleaned != nullptr && result.CreateFromHANDLE(cleaned);
    TR_DestroyRemoveBordersImage(cleaned);
    TR_Done(context);
    if (code != TR_OK) {
        error = LibraryResultText(code);
        return false;
    }
    if (!rebuilt) {
        error = "out of memory while rebuilding the cleaned page";
        return false;
    }
    return true;
}

bool CleanPage(CxImage &page, CxImage &result, PageStatistics &statistics, int dpiOverride,
               std::string &error) {
    if (page.GetBpp() != 1 && !page.DecreaseBpp(1, false, nullptr, 0)) {
        error = page.GetLastError()[0] ? page.GetLastError() : "cannot reduce the page to 1 bit";
        return false;
    }
    if (!RemoveBordersWithLibrary(page, result, error))
        return false;
    CarryResolution(page, result, dpiOverride);
    statistics = MeasurePage(page, result);
    return true;
}

void CarryResolution(const CxImage &page, CxImage &result, int dpiOverride) {
    // A page whose file gave no resolution keeps none, rather than claiming 96 dpi.
    if (dpiOverride <= 0 && !page.ResolutionIsStated())
        return;
    if (dpiOverride > 0) {
        result.SetXDPI(dpiOverride);
        result.SetYDPI(dpiOverride);
    } else {
        result.SetExactResolution(page.GetExactXDPI(), page.GetExactYDPI());
    }
}

PageStatistics MeasurePage(const CxImage &input, const CxImage &result) {
    PageStatistics s;
    const uint32_t width = result.GetWidth();
    const uint32_t height = result.GetHeight();
    if (width == 0 || height == 0 || input.GetWidth() != width || input.GetHeight() != height)
        return s;
    const uint32_t usedBytes = (width + 7) / 8;
    const bool inputZeroDark = IndexZeroIsDark(input);
    const bool resultZeroDark = IndexZeroIsDark(result);

    // Per row: is it blank in the result; the leftmost and rightmost dark pixel of the row.
    std::vector<bool> rowBlank(height);
    uint32_t leftmostDark = width; // over all rows
    uint32_t rightmostDark = 0;    // exclusive
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *in = input.GetRow(y);
        const uint8_t *out = result.GetRow(y);
        bool blank = true;
        for (uint32_t b = 0; b < usedBytes; ++b) {
            uint8_t mask = PixelMask(b, width);
            uint8_t darkIn = static_cast<uint8_t>((inputZeroDark ? ~in[b] : in[b]) & mask);
            uint8_t darkOut = static_cast<uint8_t>((resultZeroDark ? ~out[b] : out[b]) & mask);
            s.pixelsCleared += static_cast<uint32_t>(
                std::popcount(static_cast<unsigned>(static_cast<uint8_t>(darkIn & ~darkOut))));
            if (darkOut == 0)
                continue;
            blank = false;
            uint32_t first = b * 8 + static_cast<uint32_t>(std::countl_zero(darkOut));
            uint32_t last = b * 8 + 8 - static_cast<uint32_t>(std::countr_zero(darkOut));
            if (first < leftmostDark)
                leftmostDark = first;
            if (last > rightmostDark)
                rightmostDark = last;
        }
        rowBlank[y] = blank;
    }
    while (s.blankTop < height && rowBlank[s.blankTop])
        ++s.blankTop;
    if (s.blankTop == height) {
        s.blankBottom = height;
        s.blankLeft = s.blankRight = width;
        return s;
    }
    while (rowBlank[height - 1 - s.blankBottom])
        ++s.blankBottom;
    s.blankLeft = leftmostDark;
    s.blankRight = width - rightmostDark;
    return s;
}

} // namespace cleaning
