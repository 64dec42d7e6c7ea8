// Colour kept, on drawn pages of yellowed paper, shaded from top to bottom, with a band
// whose edge fades through grey (as a scanner blurs it), a light speck inside the band and
// ink near it: the page keeps its own colour, grey or 1-bit pixels everywhere outside the
// removed region, the region (band, soft edge and speck) takes the colour of the paper
// beside it (or white, when asked), the ink is untouched and the region grows no further
// than a few pixels into the page.
#include <cstdlib>

#include <gtest/gtest.h>

#include "case_name.h"
#include "colour_kept.h"
#include "page_pipeline.h"
#include "pix_bridge.h"
#include "ximage.h"

namespace {

constexpr uint32_t kWidth = 300;
constexpr uint32_t kHeight = 400;
constexpr int kDpi = 100;
constexpr uint32_t kBandLeft = 30; // columns of the left band
constexpr uint32_t kBandTop = 25;  // rows of the top band
constexpr uint32_t kSoftEdge = 2;  // grey pixels beyond each band

enum Kind { kPaper, kBand, kSoft, kSpeck, kInk };

Kind KindAt(uint32_t x, uint32_t y) {
    if (x >= 10 && x < 13 && y >= 100 && y < 103)
        return kSpeck;
    if (x < kBandLeft || y < kBandTop)
        return kBand;
    if (x < kBandLeft + kSoftEdge || y < kBandTop + kSoftEdge)
        return kSoft;
    // Strokes like letters: one 8 pixels from the band, the rest a grid inside the page.
    const bool nearBand = x >= kBandLeft + 8 && x < kBandLeft + 10 && y >= 100 && y < 112;
    const bool letters = x >= 60 && x < 260 && y >= 60 && y < 360 && x % 10 < 2 && y % 20 < 12;
    return nearBand || letters ? kInk : kPaper;
}

// Each pixel a little different, so that "unchanged" means the very pixel.
RGBQUAD ColourOf(Kind kind, uint32_t x, uint32_t y) {
    const auto grain = static_cast<uint8_t>((x * 7 + y * 3) % 12);
    switch (kind) {
    case kBand:
        return MakeRGBQuad(20 + grain, 18 + grain, 16 + grain);
    case kSoft:
        return MakeRGBQuad(175 + grain, 170 + grain, 160 + grain);
    case kSpeck:
        return MakeRGBQuad(205, 200, 190);
    case kInk:
        return MakeRGBQuad(30 + grain, 30, 90);
    case kPaper:
        break;
    }
    const auto shade = static_cast<uint8_t>(y / 25);
    return MakeRGBQuad(226 + grain - shade, 212 + grain - shade, 160 + grain - shade);
}

// The paper's mean colour along row `y` (its grain averages 5.5).
RGBQUAD PaperOfRow(uint32_t y) {
    const auto level = [&](int base) { return static_cast<uint8_t>(base + 5 - y / 25); };
    return MakeRGBQuad(level(226), level(212), level(160));
}

enum class Depth { Colour, Grey, OneBit };

struct PageCase {
    const char *name;
    Depth depth;
    cleaning::RemovedFill fill;
};

void DrawPage(Depth depth, CxImage &page) {
    const uint32_t bpp = depth == Depth::Colour ? 24 : depth == Depth::Grey ? 8 : 1;
    ASSERT_NE(page.Create(kWidth, kHeight, bpp, CXIMAGE_FORMAT_PNG), nullptr);
    if (depth == Depth::Grey)
        page.SetGrayPalette();
    if (depth == Depth::OneBit) { // black at 0, as many scanners write it
        page.SetPaletteColor(0, MakeRGBQuad(0, 0, 0));
        page.SetPaletteColor(1, MakeRGBQuad(255, 255, 255));
    }
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Kind kind = KindAt(x, y);
            const RGBQUAD c = ColourOf(kind, x, y);
            if (depth == Depth::Colour) {
                uint8_t *pixel = page.GetRow(y) + 3 * x;
                pixel[0] = c.rgbBlue;
                pixel[1] = c.rgbGreen;
                pixel[2] = c.rgbRed;
            } else if (depth == Depth::Grey) {
                page.SetPixelIndex(
                    x, y,
                    static_cast<uint8_t>((77 * c.rgbRed + 150 * c.rgbGreen + 29 * c.rgbBlue) >> 8));
            } else {
                page.SetPixelIndex(x, y, kind == kBand || kind == kInk ? 0 : 1);
            }
        }
    page.SetXDPI(kDpi);
    page.SetYDPI(kDpi);
}

bool Same(RGBQUAD a, RGBQUAD b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

bool White(RGBQUAD c) {
    return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
}

bool InRegion(const CxImage &mask, uint32_t x, uint32_t y) {
    return mask.GetPixelColor(x, y).rgbRed == 0;
}

int Grey(RGBQUAD c) {
    return (77 * c.rgbRed + 150 * c.rgbGreen + 29 * c.rgbBlue) >> 8;
}

// Whether a painted pixel of row `y` has the colour the fill asks for: white, or the paper
// of its own row (the paper on a 1-bit page is its white). The paper's grain allows a few
// levels either way.
bool Painted(RGBQUAD c, uint32_t y, const PageCase &page) {
    if (page.fill == cleaning::RemovedFill::White || page.depth == Depth::OneBit)
        return White(c);
    constexpr int kTolerance = 4;
    const RGBQUAD paper = PaperOfRow(y);
    if (page.depth == Depth::Grey)
        return std::abs(c.rgbRed - Grey(paper)) <= kTolerance;
    return std::abs(c.rgbRed - paper.rgbRed) <= kTolerance &&
           std::abs(c.rgbGreen - paper.rgbGreen) <= kTolerance &&
           std::abs(c.rgbBlue - paper.rgbBlue) <= kTolerance;
}

class ColourKept : public testing::TestWithParam<PageCase> {};

TEST_P(ColourKept, KeepsThePageAndPaintsOnlyTheRemovedRegion) {
    CxImage page, input, kept, region;
    DrawPage(GetParam().depth, page);
    ASSERT_TRUE(input.Copy(page));
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    std::string error;
    cleaning::PipelineSettings settings;
    settings.fill = GetParam().fill;
    ASSERT_TRUE(cleaning::RunColourKeptPipeline(page, settings, 0, nullptr, kept, &region,
                                                statistics, findings, error))
        << error;

    ASSERT_EQ(kept.GetBpp(), input.GetBpp());
    ASSERT_EQ(kept.GetWidth(), kWidth);
    ASSERT_EQ(kept.GetHeight(), kHeight);
    EXPECT_EQ(kept.GetXDPI(), kDpi);
    ASSERT_EQ(region.GetBpp(), 1u);
    const uint32_t reach = kSoftEdge + static_cast<uint32_t>(cleaning::RegionGrowth(kDpi)) + 1;
    uint64_t changedOutside = 0, unpainted = 0, inkTaken = 0, bandLeft = 0, tooDeep = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Kind kind = KindAt(x, y);
            const RGBQUAD out = kept.GetPixelColor(x, y);
            if (InRegion(region, x, y)) {
                unpainted += !Painted(out, y, GetParam());
                inkTaken += kind == kInk;
                tooDeep += x >= kBandLeft + reach && y >= kBandTop + reach;
            } else {
                changedOutside += !Same(out, input.GetPixelColor(x, y));
            }
            if (kind == kBand || kind == kSoft || kind == kSpeck)
                bandLeft += !Painted(out, y, GetParam());
        }
    EXPECT_EQ(changedOutside, 0u) << "pixels outside the region changed";
    EXPECT_EQ(unpainted, 0u) << "pixels inside the region not in the fill's colour";
    EXPECT_EQ(inkTaken, 0u) << "ink inside the region";
    EXPECT_EQ(bandLeft, 0u) << "band, soft edge or speck left";
    EXPECT_EQ(tooDeep, 0u) << "region reaching into the page";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourKept,
    testing::Values(PageCase{"colour_paper", Depth::Colour, cleaning::RemovedFill::Paper},
                    PageCase{"colour_white", Depth::Colour, cleaning::RemovedFill::White},
                    PageCase{"grey_paper", Depth::Grey, cleaning::RemovedFill::Paper},
                    PageCase{"grey_white", Depth::Grey, cleaning::RemovedFill::White},
                    PageCase{"one_bit_paper", Depth::OneBit, cleaning::RemovedFill::Paper}),
    testsupport::CaseName());

TEST(ColourKept, OneBitPageIsTheCleanedPageInItsOwnColours) {
    CxImage page, copy, kept, cleaned;
    DrawPage(Depth::OneBit, page);
    ASSERT_TRUE(copy.Copy(page));
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    std::string error;
    ASSERT_TRUE(cleaning::RunColourKeptPipeline(page, {}, 0, nullptr, kept, nullptr, statistics,
                                                findings, error));
    ASSERT_TRUE(
        cleaning::RunPagePipeline(copy, {}, 0, nullptr, cleaned, statistics, findings, error));
    EXPECT_TRUE(Same(kept.GetPaletteColor(0), MakeRGBQuad(0, 0, 0)));
    uint64_t differ = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            differ += Same(kept.GetPixelColor(x, y), cleaned.GetPixelColor(x, y)) ? 0 : 1;
    EXPECT_EQ(differ, 0u);
}

TEST(ColourKept, RegionFromTheOneBitPagesIsTheOnePainted) {
    CxImage page, kept, painted, mask, result;
    DrawPage(Depth::Colour, page);
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    std::string error;
    ASSERT_TRUE(cleaning::RunColourKeptPipeline(page, {}, 0, nullptr, kept, &painted, statistics,
                                                findings, error));
    // What a PDF writer does: the steps, then the region from their two 1-bit pages.
    DrawPage(Depth::Colour, page);
    ASSERT_TRUE(
        cleaning::RunPagePipeline(page, {}, 0, nullptr, result, statistics, findings, error));
    ASSERT_TRUE(cleaning::RemovedRegion(page, result, mask));
    ASSERT_EQ(mask.GetBpp(), 1u);
    EXPECT_TRUE(Same(mask.GetPaletteColor(1), MakeRGBQuad(0, 0, 0)));
    EXPECT_EQ(mask.GetXDPI(), kDpi);
    uint64_t differ = 0, whitened = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            differ += InRegion(mask, x, y) != InRegion(painted, x, y);
            whitened += InRegion(mask, x, y);
        }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(whitened, uint64_t{kBandLeft} * kHeight);
}

// A palette page lacks the fill's colour (white, or the paper's mean over a tile, which
// need not be an entry): it becomes 24-bit, the painted band in the fill's colour.
TEST(ColourKept, PalettePageWithoutTheFillsColourBecomesColour) {
    const RGBQUAD paper = MakeRGBQuad(235, 225, 200);
    for (const cleaning::RemovedFill fill :
         {cleaning::RemovedFill::White, cleaning::RemovedFill::Paper}) {
        CxImage page, kept;
        ASSERT_NE(page.Create(kWidth, kHeight, 8, CXIMAGE_FORMAT_PNG), nullptr);
        for (uint32_t i = 0; i < 256; ++i) // the band, and entries never used
            page.SetPaletteColor(i, MakeRGBQuad(20, 20, 30));
        page.SetPaletteColor(1, paper);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                page.GetRow(y)[x] = KindAt(x, y) == kBand ? 0 : 1;
        cleaning::PageStatistics statistics;
        cleaning::PageFindings findings;
        std::string error;
        cleaning::PipelineSettings settings;
        settings.fill = fill;
        ASSERT_TRUE(cleaning::RunColourKeptPipeline(page, settings, 0, nullptr, kept, nullptr,
                                                    statistics, findings, error));
        ASSERT_EQ(kept.GetBpp(), 24u);
        const RGBQUAD band = kept.GetPixelColor(5, 200);
        EXPECT_TRUE(fill == cleaning::RemovedFill::White ? White(band) : Same(band, paper));
        EXPECT_TRUE(Same(kept.GetPixelColor(150, 200), paper));
    }
}

// The region on 1-bit pages (1 = dark): a band grows into the page by the growth, and so does
// a cluster of specks away from the ink (a band's grain); a speck broken off beside a kept
// letter is painted as it is, so that the letter's grey edge, which its 1-bit strokes miss,
// stays as scanned.
TEST(ColourKept, SpecksBesideInkAreNotGrown) {
    constexpr int kGrowth = 2;
    cleaning::PixPtr before(pixCreate(200, 100, 1)), after(pixCreate(200, 100, 1));
    ASSERT_TRUE(before && after);
    pixRasterop(before.get(), 0, 0, 20, 100, PIX_SET, nullptr, 0, 0);  // a band
    pixRasterop(before.get(), 100, 40, 3, 12, PIX_SET, nullptr, 0, 0); // a letter's stroke
    pixRasterop(before.get(), 107, 45, 3, 2, PIX_SET, nullptr, 0, 0);  // its dash, broken off
    pixRasterop(before.get(), 160, 20, 2, 2, PIX_SET, nullptr, 0, 0);  // grain, far from ink
    pixRasterop(after.get(), 100, 40, 3, 12, PIX_SET, nullptr, 0, 0);
    cleaning::PixPtr region = cleaning::RemovedRegionPix(before.get(), after.get(), kGrowth);
    ASSERT_TRUE(region);
    auto painted = [&](int x, int y) {
        l_uint32 value = 0;
        pixGetPixel(region.get(), x, y, &value);
        return value != 0;
    };
    EXPECT_TRUE(painted(20 + kGrowth - 1, 50)); // the band's soft edge
    EXPECT_FALSE(painted(20 + kGrowth + 1, 50));
    for (int x = 107; x < 110; ++x)
        EXPECT_TRUE(painted(x, 45)) << x;
    EXPECT_FALSE(painted(106, 45)); // between the dash and the letter's guarded edge
    EXPECT_FALSE(painted(110, 45));
    EXPECT_FALSE(painted(108, 44));
    EXPECT_FALSE(painted(101, 45)); // the letter
    EXPECT_TRUE(painted(159, 19));  // the grain's own soft edge
}

} // namespace

// A speck removed inside a grey shadow that stays (its grain, between the letters) takes the
// shadow's colour, not the paper's, which would leave a light blotch on it; a speck on the
// paper and a band take the paper's colour. On a colour and on a grey page.
TEST(ColourKept, SpeckInAShadowTakesTheShadowsColour) {
    const RGBQUAD paper = MakeRGBQuad(230, 220, 190);
    const RGBQUAD shadow = MakeRGBQuad(110, 100, 80);
    const RGBQUAD speck = MakeRGBQuad(20, 20, 20);
    auto inShadow = [](uint32_t x, uint32_t y) {
        return x >= 120 && x < 220 && y >= 150 && y < 250;
    };
    auto inSpeck = [](uint32_t x, uint32_t y, uint32_t left, uint32_t top) {
        return x >= left && x < left + 3 && y >= top && y < top + 3;
    };
    for (const Depth depth : {Depth::Colour, Depth::Grey}) {
        SCOPED_TRACE(depth == Depth::Colour ? "colour" : "grey");
        CxImage page;
        ASSERT_NE(page.Create(kWidth, kHeight, depth == Depth::Colour ? 24 : 8, CXIMAGE_FORMAT_PNG),
                  nullptr);
        if (depth == Depth::Grey)
            page.SetGrayPalette();
        cleaning::PixPtr region(pixCreate(kWidth, kHeight, 1));
        ASSERT_TRUE(region);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool band = x < kBandLeft;
                const bool removed = band || inSpeck(x, y, 170, 200) || inSpeck(x, y, 80, 320);
                const RGBQUAD c = removed ? speck : inShadow(x, y) ? shadow : paper;
                if (depth == Depth::Colour) {
                    uint8_t *pixel = page.GetRow(y) + 3 * x;
                    pixel[0] = c.rgbBlue;
                    pixel[1] = c.rgbGreen;
                    pixel[2] = c.rgbRed;
                } else {
                    page.SetPixelIndex(x, y, static_cast<uint8_t>(Grey(c)));
                }
                if (removed)
                    pixSetPixel(region.get(), static_cast<int>(x), static_cast<int>(y), 1);
            }
        page.SetXDPI(kDpi);
        page.SetYDPI(kDpi);
        ASSERT_TRUE(cleaning::PaintRegionPaper(page, region.get()));
        auto near = [&](uint32_t x, uint32_t y, RGBQUAD want) {
            const RGBQUAD c = page.GetPixelColor(x, y);
            constexpr int kTolerance = 2;
            if (depth == Depth::Grey)
                return std::abs(c.rgbRed - Grey(want)) <= kTolerance;
            return std::abs(c.rgbRed - want.rgbRed) <= kTolerance &&
                   std::abs(c.rgbGreen - want.rgbGreen) <= kTolerance &&
                   std::abs(c.rgbBlue - want.rgbBlue) <= kTolerance;
        };
        for (uint32_t y = 200; y < 203; ++y)
            for (uint32_t x = 170; x < 173; ++x)
                EXPECT_TRUE(near(x, y, shadow)) << "speck in the shadow at " << x << "," << y;
        EXPECT_TRUE(near(81, 321, paper)) << "speck on the paper";
        for (const uint32_t y : {10u, 200u, 390u})
            EXPECT_TRUE(near(kBandLeft / 2, y, paper)) << "band at row " << y;
        EXPECT_TRUE(near(150, 180, shadow)) << "the shadow itself";
    }
}
