// Measuring and straightening a page's tilt; see deskew.h.
#include "deskew.h"

#include <cmath>

namespace cleaning {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// Angles tried in the sweep, a degree apart, as Leptonica's own default; the binary search
// then narrows the best of them down to a hundredth of a degree. The confidence is
// Leptonica's best score over the mean of the tried ones, so its threshold holds for this
// step only.
constexpr double kSweepStep = 1.0;
constexpr double kSearchPrecision = 0.01;
// Below Leptonica's own minimum confidence, down to this one, a tilt is taken only when
// the two halves of the page agree on it to within kHalvesAgreement degrees.
constexpr double kMinAgreedConfidence = 1.5;
constexpr double kHalvesAgreement = 0.5;
// Grey and colour pages are sheared up to this turn, in degrees, and area mapped beyond.
constexpr double kLargestShearedTurn = 2.0;

// Leptonica's reductions for the sweep and the search, by the width measured: the sweep
// wants text lines a few pixels high, the search fine enough a grid for its precision
// (its confidence, at half the size of a 300 dpi page, is what the threshold is made for).
void Reductions(int width, int &sweep, int &search) {
    if (width >= 1600) {
        sweep = 8;
        search = 2;
    } else if (width >= 800) {
        sweep = 2;
        search = 1;
    } else {
        sweep = 1;
        search = 1;
    }
}

// The tilt Leptonica finds in the rectangle at (x, y), w by h, of `dark`; NaN when it
// finds none.
double Measure(PIX *dark, int x, int y, int w, int h, l_float32 &confidence) {
    BOX *box = boxCreate(x, y, w, h);
    PixPtr part(pixClipRectangle(dark, box, nullptr));
    boxDestroy(&box);
    int sweep = 1, search = 1;
    l_float32 angle = 0;
    if (!part)
        return std::nan("");
    Reductions(pixGetWidth(part.get()), sweep, search);
    if (pixFindSkewSweepAndSearch(
            part.get(), &angle, &confidence, sweep, search, static_cast<l_float32>(kLargestSkew),
            static_cast<l_float32>(kSweepStep), static_cast<l_float32>(kSearchPrecision)) != 0)
        return std::nan("");
    return angle;
}

PixPtr GreyPixOf(const CxImage &page) {
    return GreyOf(page);
}

PixPtr ColourPixOf(const CxImage &page) {
    const uint32_t width = page.GetWidth();
    const uint32_t height = page.GetHeight();
    PixPtr pix(pixCreate(static_cast<l_int32>(width), static_cast<l_int32>(height), 32));
    if (!pix)
        return nullptr;
    const int words = pixGetWpl(pix.get());
    l_uint32 *data = pixGetData(pix.get());
    for (uint32_t y = 0; y < height; ++y) {
        l_uint32 *line = data + static_cast<size_t>(y) * words;
        const uint8_t *row = page.GetRow(y);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t r, g, b;
            if (page.GetBpp() == 24) {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            } else {
                const RGBQUAD colour = page.GetPixelColor(x, y);
                r = colour.rgbRed;
                g = colour.rgbGreen;
                b = colour.rgbBlue;
            }
            line[x] = r << 24 | g << 16 | b << 8;
        }
    }
    return pix;
}

bool StoreGrey(PIX *grey, CxImage &page) {
    const auto width = static_cast<uint32_t>(pixGetWidth(grey));
    const auto height = static_cast<uint32_t>(pixGetHeight(grey));
    if (page.Create(width, height, 8, page.GetType()) == nullptr)
        return false;
    page.SetGrayPalette();
    const int words = pixGetWpl(grey);
    const l_uint32 *data = pixGetData(grey);
    for (uint32_t y = 0; y < height; ++y) {
        const l_uint32 *line = data + static_cast<size_t>(y) * words;
        uint8_t *row = page.GetRow(y);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(GET_DATA_BYTE(line, x));
    }
    return true;
}

bool StoreColour(PIX *colour, CxImage &page) {
    const auto width = static_cast<uint32_t>(pixGetWidth(colour));
    const auto height = static_cast<uint32_t>(pixGetHeight(colour));
    if (page.Create(width, height, 24, page.GetType()) == nullptr)
        return false;
    const int words = pixGetWpl(colour);
    const l_uint32 *data = pixGetData(colour);
    for (uint32_t y = 0; y < height; ++y) {
        const l_uint32 *line = data + static_cast<size_t>(y) * words;
        uint8_t *row = page.GetRow(y);
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(line[x] >> 8);
            row[3 * x + 1] = static_cast<uint8_t>(line[x] >> 16);
            row[3 * x + 2] = static_cast<uint8_t>(line[x] >> 24);
        }
    }
    return true;
}

} // namespace

SkewEstimate FindTextSkew(PIX *dark) {
    SkewEstimate estimate;
    const int width = pixGetWidth(dark);
    const int height = pixGetHeight(dark);
    if (pixGetDepth(dark) != 1 || width < 64 || height < 64)
        return estimate;
    const int left = width / 10, top = height / 10;
    const int innerWidth = width - 2 * left, innerHeight = height - 2 * top;
    l_float32 confidence = 0;
    const double angle = Measure(dark, left, top, innerWidth, innerHeight, confidence);
    if (std::isnan(angle))
        return estimate;
    estimate.angle = angle;
    estimate.confidence = confidence;
    if (std::fabs(angle) > kLargestSkew - 2 * kSweepStep || confidence < kMinAgreedConfidence)
        return estimate;
    if (confidence >= kMinSkewConfidence) {
        estimate.clear = true;
        return estimate;
    }
    // Weaker evidence (a photographed page, curved lines, black letter) holds when the
    // upper and the lower half of the page, measured apart, find the same tilt; where
    // the rows hold no lines the halves wander off on their own.
    l_float32 ignored = 0;
    const double upper = Measure(dark, left, top, innerWidth, innerHeight / 2, ignored);
    const double lower =
        Measure(dark, left, top + innerHeight / 2, innerWidth, innerHeight / 2, ignored);
    estimate.clear = std::fabs(upper - angle) <= kHalvesAgreement &&
                     std::fabs(lower - angle) <= kHalvesAgreement;
    return estimate;
}

PixPtr TurnedPix(PIX *pix, double degrees) {
    // Shearing shifts whole runs of pixels, so a 1-bit page keeps its strokes exactly, and
    // a grey or colour page turned by a little keeps them as sharp as scanned (area mapping
    // would soften every edge of a small scan for shifts of a fraction of a pixel, and OCR
    // reads fewer words). Larger turns of grey and colour are area mapped: each new pixel
    // weighs the old ones it covers, so strokes stay smooth instead of stepped.
    const l_int32 type = pixGetDepth(pix) == 1 || std::fabs(degrees) < kLargestShearedTurn
                             ? L_ROTATE_SHEAR
                             : L_ROTATE_AREA_MAP;
    return PixPtr(pixRotate(pix, static_cast<l_float32>(degrees * kRadiansPerDegree), type,
                            L_BRING_IN_WHITE, 0, 0));
}

bool TurnMovesPixels(uint32_t width, uint32_t height, double degrees) {
    const double halfDiagonal = std::hypot(width, height) / 2;
    return halfDiagonal * std::sin(std::fabs(degrees) * kRadiansPerDegree) >= kLeastShift;
}

bool TurnPageBy(CxImage &page, double degrees) {
    if (!page.IsValid())
        return false;
    SilenceLeptonica();
    if (page.GetBpp() == 1) {
        PixPtr dark = DarkPixelsOf(page);
        if (!dark)
            return false;
        // For a 1-bit PIX "white" is 0, which is paper here: 1 stands for dark.
        PixPtr turned = TurnedPix(dark.get(), degrees);
        return turned && StoreDarkPixels(turned.get(), page);
    }
    const bool grey = page.GetBpp() <= 8 && page.IsGrayScale();
    PixPtr pix = grey ? GreyPixOf(page) : ColourPixOf(page);
    if (!pix)
        return false;
    PixPtr turned = TurnedPix(pix.get(), degrees);
    if (!turned)
        return false;
    return grey ? StoreGrey(turned.get(), page) : StoreColour(turned.get(), page);
}

} // namespace cleaning
