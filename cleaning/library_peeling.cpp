// The peeling through the border library, and the statistics of a cleaned page; see
// library_peeling.h.
#include "library_peeling.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// The set bits of a word, in a few instructions on any processor: std::popcount turns
// into a library call where the build may not assume the processor's own instruction.
unsigned SetBits(uint32_t word) {
    word -= (word >> 1) & 0x55555555u;
    word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0Fu;
    return (word * 0x01010101u) >> 24;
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
    // A 32-bit word of pixels at a time, leftmost pixel in the top bit (rows are whole words).
    const uint32_t words = (width + 31) / 32;
    const uint32_t lastMask = width % 32 ? ~(0xFFFFFFFFu >> (width % 32)) : 0xFFFFFFFFu;
    const uint32_t inputFlip = IndexZeroIsDark(input) ? 0xFFFFFFFFu : 0u;
    const uint32_t resultFlip = IndexZeroIsDark(result) ? 0xFFFFFFFFu : 0u;
    auto wordAt = [](const uint8_t *row, uint32_t w) {
        uint32_t word = 0;
        std::memcpy(&word, row + 4 * w, 4);
        return std::endian::native == std::endian::little ? __builtin_bswap32(word) : word;
    };

    // Per row: is it blank in the result; the leftmost and rightmost dark pixel of the row.
    std::vector<bool> rowBlank(height);
    uint32_t leftmostDark = width; // over all rows
    uint32_t rightmostDark = 0;    // exclusive
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *in = input.GetRow(y);
        const uint8_t *out = result.GetRow(y);
        bool blank = true;
        for (uint32_t w = 0; w < words; ++w) {
            const uint32_t mask = w + 1 == words ? lastMask : 0xFFFFFFFFu;
            const uint32_t darkIn = (wordAt(in, w) ^ inputFlip) & mask;
            const uint32_t darkOut = (wordAt(out, w) ^ resultFlip) & mask;
            s.pixelsCleared += SetBits(darkIn & ~darkOut);
            if (darkOut == 0)
                continue;
            blank = false;
            const uint32_t first = w * 32 + static_cast<uint32_t>(std::countl_zero(darkOut));
            const uint32_t last = w * 32 + 32 - static_cast<uint32_t>(std::countr_zero(darkOut));
            leftmostDark = std::min(leftmostDark, first);
            rightmostDark = std::max(rightmostDark, last);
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
