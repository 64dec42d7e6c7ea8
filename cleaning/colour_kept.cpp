// The region the border steps removed, and the page in its own colours with that region
// painted over; see colour_kept.h.
#include "colour_kept.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "library_peeling.h"
#include "paper_colour.h"
#include "picture_caption.h"

namespace cleaning {

namespace {

// Holes in the region up to this share of an inch across (a light speck inside a band, a
// notch between two fragments) are painted with it; the page inside a band that runs all
// round is a hole too, and far larger.
constexpr int kHoleInchDivisor = 4;
constexpr int kUnstatedDpi = 300;

int DpiOf(const CxImage &page) {
    return page.ResolutionIsStated() ? page.GetXDPI() : 0;
}

// Calls `paint(x, y)` for every set pixel of a 1-bit PIX.
template <class Paint> void ForEachSetPixel(PIX *pix, Paint paint) {
    const int width = pixGetWidth(pix);
    const int height = pixGetHeight(pix);
    const int words = pixGetWpl(pix);
    const l_uint32 *data = pixGetData(pix);
    for (int y = 0; y < height; ++y) {
        const l_uint32 *line = data + static_cast<size_t>(y) * static_cast<size_t>(words);
        for (int w = 0; w < words; ++w)
            ForEachSetBit(line[w], 32 * w, width, [&](int x) {
                paint(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            });
    }
}

int Brightness(RGBQUAD c) {
    return c.rgbRed + c.rgbGreen + c.rgbBlue;
}

// The palette entry that is paper white: the lighter one of a 1-bit page, pure white
// otherwise; -1 when a deeper palette has no white.
int WhiteIndex(const CxImage &page) {
    if (page.GetBpp() == 1)
        return Brightness(page.GetPaletteColor(1)) > Brightness(page.GetPaletteColor(0)) ? 1 : 0;
    for (uint32_t i = 0; i < page.GetNumColors(); ++i)
        if (Brightness(page.GetPaletteColor(i)) == 3 * 255)
            return static_cast<int>(i);
    return -1;
}

// A palette page as 24-bit colour, everything else about it kept.
bool ExpandToColour(CxImage &page) {
    CxImage colour(page.GetType());
    if (colour.Create(page.GetWidth(), page.GetHeight(), 24, page.GetType()) == nullptr)
        return false;
    for (uint32_t y = 0; y < page.GetHeight(); ++y) {
        uint8_t *row = colour.GetRow(y);
        for (uint32_t x = 0; x < page.GetWidth(); ++x) {
            const RGBQUAD c = page.GetPixelColor(x, y);
            row[3 * x] = c.rgbBlue;
            row[3 * x + 1] = c.rgbGreen;
            row[3 * x + 2] = c.rgbRed;
        }
    }
    CarryResolution(page, colour, 0);
    colour.SetOrientation(page.GetOrientation());
    return page.Copy(colour);
}

// A piece of the region this small (its pixels, against the square of this share of an
// inch) that lies within kept page is a speck, grain or a stray stroke: it takes the colour
// of its own surroundings, so that one inside a shadow that stays is painted the shadow's
// grey, not the paper's. A band, or the ground outside the sheet, is far larger or reaches
// the image's edge, and keeps the paper's colour.
constexpr int kPieceInchDivisor = 8;
// The ring around a piece that says its surroundings' colour, in pixels, and the share of
// it (of 100) that must be kept page within the image.
constexpr int kRingWidth = 2;
constexpr int kRingKeptPercent = 90;
// The share (of 100) of the page around a piece, as far as the size limit reaches, that must
// be kept for the piece to lie within kept page.
constexpr int kWindowKeptPercent = 80;
// The surroundings' colour is the mean of the ring's pixels between these ranks of
// brightness (of 100): above the ink beside a speck, below a light stray pixel.
constexpr int kRingLowRank = 50;
constexpr int kRingHighRank = 90;

// Surroundings darker than this share (of 100) of the paper's colour there are a shade.
constexpr int kShadeOf100 = 90;

// A piece of the region and the colour it is painted in.
struct Piece {
    PixPtr pixels; // the piece in its bounding box
    int left = 0, top = 0;
    RGBQUAD colour{};
};

// The pieces of `region` that are small and lie within kept page, each with the colour of
// the kept pixels around it; they are taken out of `region`. False when memory runs out.
bool TakeEnclosedPieces(const CxImage &page, PIX *region, std::vector<Piece> &pieces) {
    const int dpi = DpiOf(page) > 0 ? DpiOf(page) : kUnstatedDpi;
    const int side = std::max(1, dpi / kPieceInchDivisor);
    const int width = pixGetWidth(region), height = pixGetHeight(region);
    BOXA *rawBoxes = nullptr;
    PIXA *rawPieces = nullptr;
    rawBoxes = pixConnComp(region, &rawPieces, 8);
    BoxaPtr boxes(rawBoxes);
    PixaPtr all(rawPieces);
    if (!boxes || !all)
        return false;
    const l_uint32 *regionData = pixGetData(region);
    const int regionWords = pixGetWpl(region);
    std::vector<std::pair<int, RGBQUAD>> ring;
    const int count = boxaGetCount(boxes.get());
    for (int i = 0; i < count; ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        if (boxaGetBoxGeometry(boxes.get(), i, &bx, &by, &bw, &bh) != 0)
            return false;
        if (bw > 4 * side || bh > 4 * side) // a band's edge, a stroke longer than a letter
            continue;
        PixPtr piece(pixaGetPix(all.get(), i, L_CLONE));
        l_int32 pixels = 0;
        if (!piece || pixCountPixels(piece.get(), &pixels, nullptr) != 0)
            return false;
        if (pixels > side * side)
            continue;
        // Within kept page: the page around it, as far as the size limit reaches, is mostly
        // kept (not a speck amid a band's fragments or a cluster of them, nor by the image's
        // edge). The piece itself counts as kept: it is the one being judged.
        BOX *rawWindow = boxCreate(bx - side, by - side, bw + 2 * side, bh + 2 * side);
        PixPtr window(rawWindow ? pixClipRectangle(region, rawWindow, nullptr) : nullptr);
        boxDestroy(&rawWindow);
        l_int32 near = 0;
        if (!window || pixCountPixels(window.get(), &near, nullptr) != 0)
            return false;
        const int64_t windowArea = int64_t{bw + 2 * side} * (bh + 2 * side);
        const int64_t inside = int64_t{pixGetWidth(window.get())} * pixGetHeight(window.get());
        if (100 * (inside - near + pixels) < kWindowKeptPercent * windowArea)
            continue;
        PixPtr around(pixCreate(bw + 2 * kRingWidth, bh + 2 * kRingWidth, 1));
        if (!around || pixRasterop(around.get(), kRingWidth, kRingWidth, bw, bh, PIX_SRC,
                                   piece.get(), 0, 0) != 0)
            return false;
        PixPtr grown(pixDilateBrick(nullptr, around.get(), 2 * kRingWidth + 1, 2 * kRingWidth + 1));
        if (!grown || !pixSubtract(grown.get(), grown.get(), around.get()))
            return false;
        ring.clear();
        int outside = 0;
        ForEachSetPixel(grown.get(), [&](uint32_t rx, uint32_t ry) {
            const int x = bx - kRingWidth + static_cast<int>(rx);
            const int y = by - kRingWidth + static_cast<int>(ry);
            if (x < 0 || y < 0 || x >= width || y >= height ||
                GET_DATA_BIT(regionData + static_cast<size_t>(y) * regionWords, x)) {
                ++outside;
                return;
            }
            const RGBQUAD c =
                page.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            ring.emplace_back(Brightness(c), c);
        });
        const int total = outside + static_cast<int>(ring.size());
        if (ring.empty() || 100 * static_cast<int>(ring.size()) < kRingKeptPercent * total)
            continue;
        std::sort(ring.begin(), ring.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        const size_t low = ring.size() * kRingLowRank / 100;
        const size_t high = std::max(low + 1, ring.size() * kRingHighRank / 100);
        uint32_t sums[3] = {};
        for (size_t k = low; k < high; ++k) {
            sums[0] += ring[k].second.rgbRed;
            sums[1] += ring[k].second.rgbGreen;
            sums[2] += ring[k].second.rgbBlue;
        }
        const auto n = static_cast<uint32_t>(high - low);
        auto mean = [&](uint32_t sum) { return static_cast<uint8_t>((sum + n / 2) / n); };
        Piece taken;
        taken.left = bx;
        taken.top = by;
        taken.colour = MakeRGBQuad(mean(sums[0]), mean(sums[1]), mean(sums[2]));
        taken.pixels = std::move(piece);
        pieces.push_back(std::move(taken));
    }
    for (const Piece &piece : pieces)
        if (pixRasterop(region, piece.left, piece.top, pixGetWidth(piece.pixels.get()),
                        pixGetHeight(piece.pixels.get()), PIX_DST & PIX_NOT(PIX_SRC),
                        piece.pixels.get(), 0, 0) != 0)
            return false;
    return true;
}

} // namespace

int RegionGrowth(int dpi) {
    return std::max(2, ((dpi > 0 ? dpi : kUnstatedDpi) + 50) / 100);
}

PixPtr RemovedRegionPix(PIX *before, PIX *after, int growth) {
    PixPtr removed(pixSubtract(nullptr, before, after));
    if (!removed)
        return nullptr;
    const int side = 2 * std::max(0, growth) + 1;
    // Specks beside kept ink (a letter's dot or dash that the black and white broke off,
    // the grain of a shadow between letters) are painted as they are: grown, they would
    // take the soft edges of the letters beside them, which the 1-bit page does not count
    // as ink. A speck has no blurred edge worth taking.
    PixPtr specks(
        pixSelectBySize(removed.get(), side, side, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE, nullptr));
    PixPtr nearInk(specks ? pixDilateBrick(nullptr, after, 2 * side + 1, 2 * side + 1) : nullptr);
    PixPtr touching(nearInk ? pixAnd(nullptr, specks.get(), nearInk.get()) : nullptr);
    PixPtr besideInk(touching ? pixSeedfillBinary(nullptr, touching.get(), specks.get(), 8)
                              : nullptr);
    PixPtr grown(besideInk ? pixSubtract(nullptr, removed.get(), besideInk.get()) : nullptr);
    PixPtr region(grown ? pixDilateBrick(nullptr, grown.get(), side, side) : nullptr);
    if (!region)
        return nullptr;
    // Small holes go with the region. Every hole is found (as set pixels), so the large
    // ones (the page itself, inside bands on all sides) are left out by size.
    PixPtr holes(pixHolesByFilling(region.get(), 4));
    if (!holes)
        return nullptr;
    const int limit = std::max(1, (growth * 100) / kHoleInchDivisor);
    PixPtr smallHoles(
        pixSelectBySize(holes.get(), limit, limit, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE, nullptr));
    if (!smallHoles || !pixOr(region.get(), region.get(), smallHoles.get()))
        return nullptr;
    // Kept ink and its own soft edge stay as scanned; what was removed always goes.
    PixPtr guard(pixDilateBrick(nullptr, after, 3, 3));
    if (!guard || !pixSubtract(region.get(), region.get(), guard.get()) ||
        !pixOr(region.get(), region.get(), removed.get()))
        return nullptr;
    return region;
}

bool RemovedRegion(const CxImage &before, const CxImage &after, CxImage &mask) {
    if (before.GetWidth() != after.GetWidth() || before.GetHeight() != after.GetHeight())
        return false;
    SilenceLeptonica();
    PixPtr dark = DarkPixelsOf(before);
    PixPtr kept = DarkPixelsOf(after);
    if (!dark || !kept)
        return false;
    PixPtr region = RemovedRegionPix(dark.get(), kept.get(), RegionGrowth(DpiOf(before)));
    if (!region || !StoreDarkPixels(region.get(), mask))
        return false;
    CarryResolution(before, mask, 0);
    return true;
}

bool PaintRegionWhite(CxImage &page, PIX *region) {
    if (!page.IsValid() || static_cast<uint32_t>(pixGetWidth(region)) != page.GetWidth() ||
        static_cast<uint32_t>(pixGetHeight(region)) != page.GetHeight())
        return false;
    if (page.GetBpp() == 24) {
        ForEachSetPixel(region, [&](uint32_t x, uint32_t y) {
            std::fill_n(page.GetRow(y) + 3 * static_cast<size_t>(x), 3, uint8_t{255});
        });
        return true;
    }
    int white = WhiteIndex(page);
    if (white < 0) {
        if (!ExpandToColour(page))
            return false;
        return PaintRegionWhite(page, region);
    }
    const auto index = static_cast<uint8_t>(white);
    if (page.GetBpp() == 8)
        ForEachSetPixel(region, [&](uint32_t x, uint32_t y) { page.GetRow(y)[x] = index; });
    else
        ForEachSetPixel(region, [&](uint32_t x, uint32_t y) { page.SetPixelIndex(x, y, index); });
    return true;
}

bool PaintRegionPaper(CxImage &page, PIX *region) {
    if (!page.IsValid() || static_cast<uint32_t>(pixGetWidth(region)) != page.GetWidth() ||
        static_cast<uint32_t>(pixGetHeight(region)) != page.GetHeight())
        return false;
    if (page.GetBpp() == 1)
        return PaintRegionWhite(page, region); // its paper is its light colour
    if (!page.IsGrayScale() && page.GetBpp() != 24 && !ExpandToColour(page))
        return false;
    PaperColours paper;
    const bool measured = paper.Measure(page, region);
    // The small pieces within kept page take their surroundings' colour, the rest the
    // paper's (or white, on a page without a pixel of paper).
    PixPtr rest(pixCopy(nullptr, region));
    std::vector<Piece> pieces;
    if (!rest || !TakeEnclosedPieces(page, rest.get(), pieces))
        return false;
    if (!measured && !PaintRegionWhite(page, rest.get()))
        return false;
    std::array<uint8_t, 256> nearest{};
    if (page.IsGrayScale()) {
        // Each grey level's nearest entry of the palette (the identity on an 8-bit page).
        for (int level = 0; level < 256; ++level) {
            int best = 256;
            for (uint32_t i = 0; i < page.GetNumColors(); ++i) {
                const int distance = std::abs(page.GetPaletteColor(i).rgbRed - level);
                if (distance < best) {
                    best = distance;
                    nearest[level] = static_cast<uint8_t>(i);
                }
            }
        }
    }
    // A grey page's map has the same level in every channel.
    auto put = [&](uint32_t x, uint32_t y, RGBQUAD c) {
        if (page.IsGrayScale()) {
            page.SetPixelIndex(x, y, nearest[c.rgbRed]);
            return;
        }
        uint8_t *pixel = page.GetRow(y) + 3 * static_cast<size_t>(x);
        pixel[0] = c.rgbBlue;
        pixel[1] = c.rgbGreen;
        pixel[2] = c.rgbRed;
    };
    if (measured)
        ForEachSetPixel(rest.get(), [&](uint32_t x, uint32_t y) { put(x, y, paper.At(x, y)); });
    for (const Piece &piece : pieces) {
        const auto left = static_cast<uint32_t>(piece.left);
        const auto top = static_cast<uint32_t>(piece.top);
        // A piece on paper takes the paper's colour, as the rest does; only one in a
        // shade (a shadow, a stain) darker than the paper there takes its own.
        const bool shaded = !measured || kShadeOf100 * Brightness(paper.At(left, top)) >
                                             100 * Brightness(piece.colour);
        ForEachSetPixel(piece.pixels.get(), [&](uint32_t x, uint32_t y) {
            put(left + x, top + y, shaded ? piece.colour : paper.At(left + x, top + y));
        });
    }
    return true;
}

RGBQUAD MeanColourUnder(const CxImage &page, const CxImage &region) {
    const RGBQUAD white = MakeRGBQuad(255, 255, 255);
    if (region.GetWidth() != page.GetWidth() || region.GetHeight() != page.GetHeight())
        return white;
    SilenceLeptonica();
    PixPtr marked = DarkPixelsOf(region);
    if (!marked)
        return white;
    uint64_t sums[3] = {}, count = 0;
    ForEachSetPixel(marked.get(), [&](uint32_t x, uint32_t y) {
        const RGBQUAD c = page.GetPixelColor(x, y);
        sums[0] += c.rgbRed;
        sums[1] += c.rgbGreen;
        sums[2] += c.rgbBlue;
        ++count;
    });
    if (count == 0)
        return white;
    auto mean = [&](uint64_t sum) { return static_cast<uint8_t>((sum + count / 2) / count); };
    return MakeRGBQuad(mean(sums[0]), mean(sums[1]), mean(sums[2]));
}

bool ClearFrameBands(CxImage &page, const PipelineSettings &settings, uint64_t &cleared,
                     std::string &error) {
    CxImage copy;
    if (!copy.Copy(page)) {
        error = "out of memory while taking the bands before turning the page";
        return false;
    }
    PipelineSettings asItLies = settings;
    asItLies.turning = TurningSettings{};
    CxImage result;
    PageStatistics statistics;
    PageFindings findings;
    DarkPictures pictures;
    if (!RunPagePipeline(copy, asItLies, 0, nullptr, result, statistics, findings, error,
                         &pictures))
        return false;
    PixPtr whiten =
        RemovedRegionPix(pictures.before.get(), pictures.after.get(), RegionGrowth(DpiOf(page)));
    // The frame's bands take the colour the removed parts take afterwards.
    const bool painted =
        whiten && (settings.fill == RemovedFill::White ? PaintRegionWhite(page, whiten.get())
                                                       : PaintRegionPaper(page, whiten.get()));
    if (!painted) {
        error = "out of memory while taking the bands before turning the page";
        return false;
    }
    cleared = statistics.pixelsCleared;
    return true;
}

bool RunColourKeptPipeline(CxImage &page, const PipelineSettings &settings, int dpiOverride,
                           CxImage *removedPicture, CxImage &kept, CxImage *region,
                           PageStatistics &statistics, PageFindings &findings, std::string &error) {
    // The page is turned in its own colours, and kept as it is then, before the steps
    // reduce it to 1 bit.
    TurningFindings turning;
    const BeforeStraightening clearFrame = [&](CxImage &lying, std::string &e) {
        return ClearFrameBands(lying, settings, turning.clearedBeforeTurning, e);
    };
    if (!TurnPage(page, settings.turning, settings.threshold, turning, error, clearFrame))
        return false;
    if (!kept.Copy(page)) {
        error = "out of memory while keeping the page's colours";
        return false;
    }
    PipelineSettings turned = settings;
    turned.turning = TurningSettings{};
    turned.shadowGrain = false;
    CxImage result;
    DarkPictures pictures;
    if (!RunPagePipeline(page, turned, dpiOverride, removedPicture, result, statistics, findings,
                         error, &pictures))
        return false;
    if (removedPicture != nullptr && !CaptionPicture(*removedPicture, TurningCaption(turning))) {
        error = "out of memory while drawing the removed-pixel picture";
        return false;
    }
    findings.turning = std::move(turning);
    PixPtr removed =
        RemovedRegionPix(pictures.before.get(), pictures.after.get(), RegionGrowth(DpiOf(page)));
    const bool painted =
        removed && (settings.fill == RemovedFill::White ? PaintRegionWhite(kept, removed.get())
                                                        : PaintRegionPaper(kept, removed.get()));
    if (!painted || (region != nullptr && !StoreDarkPixels(removed.get(), *region))) {
        error = "out of memory while painting over the removed region";
        return false;
    }
    if (region != nullptr)
        CarryResolution(page, *region, dpiOverride);
    CarryResolution(page, kept, dpiOverride);
    return true;
}

} // namespace cleaning
