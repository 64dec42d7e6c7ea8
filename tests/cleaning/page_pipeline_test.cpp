// The batch tool's page pipeline on small drawn pages with known borders: the finishing
// takes the slivers a skewed band leaves and keeps a box, a photo and a rule standing on
// the band; what the peeling or the finishing cut from content touching a band comes
// back; the guard never lets a page be emptied; --peel-only is the library's result
// exactly; the adaptive threshold evens out uneven paper; 1-bit pages are never
// re-thresholded.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "case_name.h"
#include "library_peeling.h"
#include "page_pipeline.h"
#include "ximage.h"

namespace {

using cleaning::PageFindings;
using cleaning::PipelineSettings;
using cleaning::RunPagePipeline;
using cleaning::ThresholdRule;

constexpr uint32_t kWidth = 600;
constexpr uint32_t kHeight = 800;

// What a drawn pixel is: paper, border or the page's content.
enum Kind : uint8_t { kPaper, kBorder, kContent };
using Drawing = std::vector<Kind>;

Kind &At(Drawing &d, uint32_t x, uint32_t y) {
    return d[static_cast<size_t>(y) * kWidth + x];
}

// A band along every edge; the top one skewed from 20 rows at the left to 90 at the
// right (what a page lying askew on a dark lid leaves), the others 25 deep.
double TopDepth(uint32_t x) {
    return 20.0 + 70.0 * x / (kWidth - 1);
}

Drawing DrawBands() {
    Drawing d(static_cast<size_t>(kWidth) * kHeight, kPaper);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (y < TopDepth(x) || x < 25 || x >= kWidth - 25 || y >= kHeight - 25)
                At(d, x, y) = kBorder;
    return d;
}

void MakePage(const Drawing &d, CxImage &page) {
    ASSERT_NE(page.Create(kWidth, kHeight, 1, CXIMAGE_FORMAT_TIF), nullptr);
    page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            page.SetPixelIndex(x, y, d[static_cast<size_t>(y) * kWidth + x] != kPaper);
}

bool Dark(const CxImage &image, uint32_t x, uint32_t y) {
    RGBQUAD c = image.GetPixelColor(x, y);
    return c.rgbRed + c.rgbGreen + c.rgbBlue < 383;
}

struct Score {
    uint64_t borderLeft = 0;
    uint64_t contentLost = 0;
};

Score Clean(const Drawing &d, const PipelineSettings &settings, PageFindings *findings = nullptr) {
    CxImage page, result;
    MakePage(d, page);
    cleaning::PageStatistics statistics;
    PageFindings found;
    std::string error;
    EXPECT_TRUE(RunPagePipeline(page, settings, 0, {}, result, statistics, found, error)) << error;
    if (findings)
        *findings = found;
    Score score;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            Kind kind = d[static_cast<size_t>(y) * kWidth + x];
            score.borderLeft += kind == kBorder && Dark(result, x, y);
            score.contentLost += kind == kContent && !Dark(result, x, y);
        }
    return score;
}

// Content that stands on the band: it touches the band at one point, where the band
// reaches deepest below it, as a picture printed on a page touches a skewed shadow.
// Where it meets the band, a few pixels can go either way: the run from the edge passes
// through the band into the content there, or stops short of the band above it.
struct StandingContent {
    const char *name;
    std::function<void(Drawing &)> draw;
    uint64_t mayLose;  // of the content, where it meets the band
    uint64_t mayLeave; // of the band, where it meets the content
};

void Box(Drawing &d, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t line) {
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            if (x < x0 + line || x >= x1 - line || y < y0 + line || y >= y1 - line)
                At(d, x, y) = kContent;
}

const StandingContent kStanding[] = {
    {"BoxOnTheSkewedBand",
     [](Drawing &d) { Box(d, 150, static_cast<uint32_t>(TopDepth(400)), 401, 500, 3); }, 40, 60},
    {"PhotoOnTheSkewedBand",
     [](Drawing &d) {
         std::mt19937 random(5);
         for (uint32_t y = static_cast<uint32_t>(TopDepth(450)); y < 300; ++y)
             for (uint32_t x = 300; x <= 450; ++x)
                 if (random() % 10 < 6 || x == 450)
                     At(d, x, y) = kContent;
     },
     15, 45},
    {"RuleOnTheLeftBand",
     [](Drawing &d) {
         for (uint32_t y = 300; y < 304; ++y)
             for (uint32_t x = 25; x < 400; ++x)
                 At(d, x, y) = kContent;
     },
     0, 0},
};

void PrintTo(const StandingContent &content, std::ostream *out) {
    *out << content.name;
}

class StandingOnTheBand : public testing::TestWithParam<StandingContent> {};

TEST_P(StandingOnTheBand, IsKeptWhileTheSliversGo) {
    Drawing d = DrawBands();
    GetParam().draw(d);
    Score peeled = Clean(d, PipelineSettings{{}, true, 25});
    EXPECT_GT(peeled.borderLeft, 5000u) << "the library alone leaves the skewed sliver";
    Score finished = Clean(d, PipelineSettings{});
    EXPECT_LE(finished.borderLeft, GetParam().mayLeave);
    EXPECT_LE(finished.contentLost, peeled.contentLost + GetParam().mayLose);
}

INSTANTIATE_TEST_SUITE_P(Finishing, StandingOnTheBand, testing::ValuesIn(kStanding),
                         testsupport::CaseName());

// Content that the border steps cut where it touches a band, and that must come back.
struct CutContent {
    const char *name;
    std::function<void(Drawing &)> draw; // bands and content both
    uint64_t peelingTakes;               // at least, with --peel-only: the cut is real
    uint64_t mayLose;                    // of the content, where it meets the band
    uint64_t mayLeave;                   // of the band, where it meets the content
};

void Bands(Drawing &d, const std::function<double(uint32_t)> &topDepth,
           const std::function<double(uint32_t)> &leftDepth) {
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (y < topDepth(x) || x < leftDepth(y) || x >= kWidth - 25 || y >= kHeight - 25)
                At(d, x, y) = kBorder;
}

const CutContent kCut[] = {
    // The top band is 60 deep except for a shallow stretch above a grainy photo, which
    // touches the band along its sides. The rows the band and the photo fill together are
    // mostly dark, so the library's peeling clears them, the photo's top with them. Where
    // the band meets the photo's grain, a pixel or two of the band's edge comes back with it.
    {"PhotoInTheRowsThePeelingClears",
     [](Drawing &d) {
         Bands(
             d, [](uint32_t x) { return x >= 260 && x < 440 ? 30.0 : 60.0; },
             [](uint32_t) { return 25.0; });
         std::mt19937 random(7);
         for (uint32_t y = 32; y < 300; ++y)
             for (uint32_t x = 260; x < 440; ++x)
                 if (random() % 10 < 6)
                     At(d, x, y) = kContent;
     },
     2500, 60, 30},
    // A box whose left side a bulge of the left band touches for a few rows: the finishing
    // takes the bulge, and the rows of the band that run on into the box's side take a
    // piece of the side with them.
    {"BoxSideOnABulgeOfTheLeftBand",
     [](Drawing &d) {
         Bands(
             d, [](uint32_t) { return 25.0; },
             [](uint32_t y) {
                 const double bulge = 40.0 - std::abs(static_cast<double>(y) - 420.0);
                 return 25.0 + std::clamp(bulge, 0.0, 35.0);
             });
         Box(d, 60, 300, 300, 520, 8);
     },
     0, 8, 8},
};

void PrintTo(const CutContent &content, std::ostream *out) {
    *out << content.name;
}

class CutByTheBorderSteps : public testing::TestWithParam<CutContent> {};

TEST_P(CutByTheBorderSteps, ComesBack) {
    Drawing d(static_cast<size_t>(kWidth) * kHeight, kPaper);
    GetParam().draw(d);
    Score peeled = Clean(d, PipelineSettings{{}, true, 25});
    EXPECT_GE(peeled.contentLost, GetParam().peelingTakes);
    PageFindings findings;
    Score finished = Clean(d, PipelineSettings{}, &findings);
    EXPECT_LE(finished.contentLost, GetParam().mayLose);
    EXPECT_LE(finished.borderLeft, GetParam().mayLeave);
    EXPECT_GT(findings.contentRestored, 0u);
    EXPECT_FALSE(findings.guardFlagged);
}

INSTANTIATE_TEST_SUITE_P(Restoring, CutByTheBorderSteps, testing::ValuesIn(kCut),
                         testsupport::CaseName());

// A band with light specks in it (a scanner's noise) and text right beside it: the
// specks would break the band's runs from the edge, and the band's pieces behind them
// must not come back through what was kept.
TEST(Restoring, ASpeckledBandDoesNotComeBackThroughTextBesideIt) {
    Drawing d = DrawBands();
    std::mt19937 random(17);
    for (Kind &kind : d)
        if (kind == kBorder && random() % 100 < 3)
            kind = kPaper;
    for (uint32_t y = 120; y < 760; y += 16) // a column of letters close to the left band
        for (uint32_t dy = 0; dy < 9; ++dy)
            for (uint32_t x = 27; x < 33; ++x)
                At(d, x, y + dy) = kContent;
    const auto band = static_cast<uint64_t>(std::count(d.begin(), d.end(), kBorder));
    PageFindings findings;
    Score finished = Clean(d, PipelineSettings{}, &findings);
    EXPECT_EQ(finished.contentLost, 0u);
    // Behind the specks pieces of the skewed sliver stay (the finishing follows runs only as
    // far as a speck); at most a few of them come back, not the band.
    EXPECT_LT(findings.contentRestored, band / 25) << band;
    EXPECT_LT(finished.borderLeft, band / 15) << band;
}

TEST(Finishing, TextInsideThePageIsUntouched) {
    Drawing d = DrawBands();
    std::mt19937 random(11);
    for (int letter = 0; letter < 400; ++letter) { // small marks all over the inner page
        uint32_t x = 120 + random() % 360, y = 140 + random() % 520;
        for (uint32_t dy = 0; dy < 9; ++dy)
            At(d, x + dy % 3, y + dy) = kContent;
    }
    Score finished = Clean(d, PipelineSettings{});
    EXPECT_EQ(finished.contentLost, 0u);
    EXPECT_EQ(finished.borderLeft, 0u);
}

// Pages so small that a quarter of a side is no pixel at all, dark or light all over or
// striped: every step still stays inside the page (the sanitizer build checks each access).
TEST(Pipeline, TinyPagesPassEveryStep) {
    for (uint32_t width : {1u, 2u, 3u, 5u, 33u})
        for (uint32_t height : {1u, 2u, 3u, 4u, 17u})
            for (int pattern = 0; pattern < 3; ++pattern) {
                CxImage page, result;
                ASSERT_NE(page.Create(width, height, 1, CXIMAGE_FORMAT_TIF), nullptr);
                page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
                page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                        page.SetPixelIndex(x, y, pattern == 0 || (pattern == 2 && (x + y) % 2));
                cleaning::PageStatistics statistics;
                PageFindings findings;
                std::string error;
                ASSERT_TRUE(RunPagePipeline(page, PipelineSettings{}, 0, {}, result, statistics,
                                            findings, error))
                    << width << "x" << height << ": " << error;
                EXPECT_EQ(result.GetWidth(), width);
                EXPECT_EQ(result.GetHeight(), height);
            }
}

TEST(Guard, ADarkPageKeepsEverythingBeyondTheLimitAndIsFlagged) {
    Drawing d(static_cast<size_t>(kWidth) * kHeight, kContent);
    PageFindings findings;
    PipelineSettings settings;
    settings.maxBandPercent = 20;
    Score guarded = Clean(d, settings, &findings);
    EXPECT_TRUE(findings.guardFlagged);
    EXPECT_EQ(findings.guardEdges, (cleaning::PerEdge<bool>{true, true, true, true}));
    // Exactly the inner 60 % by 60 % stays dark.
    const uint64_t inner = static_cast<uint64_t>(kWidth - 2 * 120) * (kHeight - 2 * 160);
    EXPECT_EQ(kWidth * kHeight - guarded.contentLost, inner);
    EXPECT_EQ(findings.guardRestored, inner);

    Score peeled = Clean(d, PipelineSettings{{}, true, 20}, &findings);
    EXPECT_EQ(peeled.contentLost, static_cast<uint64_t>(kWidth) * kHeight);
    EXPECT_FALSE(findings.guardFlagged);
}

TEST(Guard, AnOrdinaryPageIsNotFlagged) {
    PageFindings findings;
    Clean(DrawBands(), PipelineSettings{}, &findings);
    EXPECT_FALSE(findings.guardFlagged);
    EXPECT_EQ(findings.guardRestored, 0u);
    EXPECT_GT(findings.peelingRemoved, 0u);
    EXPECT_GT(findings.finishingRemoved, 0u);
    EXPECT_GT(findings.finishedReach[cleaning::kTop], 60u);
}

// The finishing path counts from its own pictures; the numbers must be MeasurePage's.
TEST(Statistics, AreThoseOfTheFinishedPage) {
    CxImage page, result;
    MakePage(DrawBands(), page);
    cleaning::PageStatistics statistics;
    PageFindings findings;
    std::string error;
    ASSERT_TRUE(
        RunPagePipeline(page, PipelineSettings{}, 0, {}, result, statistics, findings, error));
    const cleaning::PageStatistics measured = cleaning::MeasurePage(page, result);
    EXPECT_EQ(statistics.blankTop, measured.blankTop);
    EXPECT_EQ(statistics.blankBottom, measured.blankBottom);
    EXPECT_EQ(statistics.blankLeft, measured.blankLeft);
    EXPECT_EQ(statistics.blankRight, measured.blankRight);
    EXPECT_EQ(statistics.pixelsCleared, measured.pixelsCleared);
    EXPECT_EQ(statistics.pixelsCleared,
              findings.peelingRemoved + findings.finishingRemoved - findings.contentRestored);
}

TEST(PeelOnly, IsTheLibrarysResultExactly) {
    CxImage page;
    std::mt19937 random(3);
    ASSERT_NE(page.Create(333, 251, 24, CXIMAGE_FORMAT_PNG), nullptr);
    for (uint32_t y = 0; y < 251; ++y)
        for (uint32_t x = 0; x < 333; ++x) {
            uint8_t level = x < 30 + y / 5 || y < 22 ? 20 : (random() % 7 ? 230 : 10);
            std::fill_n(page.GetRow(y) + 3 * x, 3, level);
        }
    CxImage reference;
    ASSERT_TRUE(reference.Copy(page));
    ASSERT_TRUE(reference.DecreaseBpp(1, false, nullptr, 0));
    CxImage expected;
    std::string error;
    ASSERT_TRUE(cleaning::RemoveBordersWithLibrary(reference, expected, error)) << error;

    PipelineSettings settings;
    settings.peelOnly = true;
    settings.threshold.rule = ThresholdRule::Nearest;
    CxImage result;
    cleaning::PageStatistics statistics;
    PageFindings findings;
    ASSERT_TRUE(RunPagePipeline(page, settings, 0, {}, result, statistics, findings, error));
    ASSERT_EQ(result.GetWidth(), expected.GetWidth());
    for (uint32_t y = 0; y < 251; ++y)
        for (uint32_t x = 0; x < 333; ++x)
            ASSERT_EQ(Dark(result, x, y), Dark(expected, x, y)) << x << "," << y;
}

// Grey paper lit unevenly, from 240 at the left to 110 at the right, with dark strokes:
// the nearest-colour rule turns the dim half black, the adaptive rule keeps it paper.
TEST(Threshold, AdaptiveEvensOutUnevenLight) {
    CxImage page;
    ASSERT_NE(page.Create(kWidth, kHeight, 8, CXIMAGE_FORMAT_PNG), nullptr);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double paper = 240.0 - 130.0 * x / (kWidth - 1);
            const bool stroke = y % 40 < 4 && x % 50 > 10;
            page.SetPixelIndex(x, y, static_cast<uint8_t>(stroke ? paper * 0.3 : paper));
        }
    for (ThresholdRule rule : {ThresholdRule::Adaptive, ThresholdRule::Nearest}) {
        CxImage copy;
        ASSERT_TRUE(copy.Copy(page));
        std::string error;
        ASSERT_TRUE(cleaning::ReduceToOneBit(copy, {rule, 128}, error)) << error;
        ASSERT_EQ(copy.GetBpp(), 1u);
        uint64_t paperDark = 0, strokesLight = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool stroke = y % 40 < 4 && x % 50 > 10;
                paperDark += !stroke && Dark(copy, x, y);
                strokesLight += stroke && !Dark(copy, x, y);
            }
        if (rule == ThresholdRule::Adaptive) {
            EXPECT_EQ(paperDark, 0u);
            EXPECT_EQ(strokesLight, 0u);
        } else {
            EXPECT_GT(paperDark, 50000u) << "the dim half goes black by nearest colour";
        }
    }
}

TEST(Threshold, OneBitPagesAreNeverReThresholded) {
    CxImage page;
    MakePage(DrawBands(), page);
    page.SetPaletteColor(0, MakeRGBQuad(90, 90, 90)); // an odd but valid two-colour page
    page.SetPaletteColor(1, MakeRGBQuad(200, 200, 200));
    CxImage copy;
    ASSERT_TRUE(copy.Copy(page));
    std::string error;
    ASSERT_TRUE(cleaning::ReduceToOneBit(copy, {}, error));
    ASSERT_EQ(copy.GetBpp(), 1u);
    for (uint32_t y = 0; y < kHeight; y += 7)
        for (uint32_t x = 0; x < kWidth; x += 3)
            ASSERT_EQ(copy.GetPixelIndex(x, y), page.GetPixelIndex(x, y));
}

// A grey page for the black and white, its grey levels given by `level`.
void GreyPage(CxImage &page, const std::function<uint8_t(uint32_t, uint32_t)> &level) {
    const uint32_t width = kWidth, height = kHeight;
    ASSERT_NE(page.Create(width, height, 8, CXIMAGE_FORMAT_PNG), nullptr);
    for (uint32_t i = 0; i < 256; ++i)
        page.SetPaletteColor(static_cast<uint8_t>(i), MakeRGBQuad(i, i, i));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            page.SetPixelIndex(x, y, level(x, y));
}

uint64_t DarkIn(const CxImage &page, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    uint64_t dark = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            dark += Dark(page, x, y);
    return dark;
}

// Faint lines (grey print on grey paper, pencil): 22 grey levels below paper at 170.
// The rule of the last round took them for paper; they must stay, and the paper around
// them must not turn to specks.
TEST(Threshold, AFaintLineSurvives) {
    CxImage page;
    GreyPage(page, [](uint32_t x, uint32_t y) {
        const bool line = y % 60 >= 30 && y % 60 < 33 && x > 100 && x < 500;
        return static_cast<uint8_t>(line ? 148 : 170 + (x * 7 + y * 13) % 5);
    });
    std::string error;
    ASSERT_TRUE(cleaning::ReduceToOneBit(page, {}, error)) << error;
    uint64_t lineDark = 0, lineAll = 0, paperDark = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool line = y % 60 >= 30 && y % 60 < 33 && x > 100 && x < 500;
            lineAll += line;
            lineDark += line && Dark(page, x, y);
            paperDark += !line && Dark(page, x, y);
        }
    EXPECT_GE(lineDark, lineAll * 95 / 100);
    EXPECT_LE(paperDark, 200u);
}

// Dark strokes 4 pixels wide, blurred over 2 pixels each side, on paper at 200: the black
// and white keeps them within a pixel of their width each side (the rule of the last round
// made them 7 and more, and letters merged).
TEST(Threshold, DarkStrokesDoNotSwell) {
    auto level = [](uint32_t x, uint32_t y) {
        (void)y;
        const int offset = static_cast<int>(x % 24); // a stroke at 10 .. 13 of every 24
        const int distance = offset < 10 ? 10 - offset : offset > 13 ? offset - 13 : 0;
        const int grey = distance == 0 ? 20 : distance == 1 ? 80 : distance == 2 ? 150 : 200;
        return static_cast<uint8_t>(grey);
    };
    CxImage page;
    GreyPage(page, level);
    std::string error;
    ASSERT_TRUE(cleaning::ReduceToOneBit(page, {}, error)) << error;
    const uint64_t dark = DarkIn(page, 48, 100, 552, 700);
    const uint64_t strokes = 21 * 600; // 21 strokes, 600 rows
    EXPECT_GE(dark, strokes * 4);
    EXPECT_LE(dark, strokes * 6);
}

// Light falling off from 230 at the top to 70 at the bottom, with a line of text near the
// top and a vignetted corner: the shading ends as paper, the top line stays, and no blob
// joins the text.
TEST(Threshold, AGradientPageKeepsItsTopLineAndHasNoBlobs) {
    auto paper = [](uint32_t x, uint32_t y) {
        const double fall = 230.0 - 160.0 * y / (kHeight - 1);
        const double corner = std::hypot(static_cast<double>(x), static_cast<double>(y));
        return fall * (corner < 200 ? 0.45 + 0.55 * corner / 200 : 1.0);
    };
    auto letter = [](uint32_t x, uint32_t y) {
        return y >= 60 && y < 72 && x >= 80 && x < 520 && x % 14 < 3;
    };
    CxImage page;
    GreyPage(page, [&](uint32_t x, uint32_t y) {
        return static_cast<uint8_t>(paper(x, y) * (letter(x, y) ? 0.3 : 1.0));
    });
    std::string error;
    ASSERT_TRUE(cleaning::ReduceToOneBit(page, {}, error)) << error;
    uint64_t letters = 0, lettersDark = 0, paperDark = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            letters += letter(x, y);
            lettersDark += letter(x, y) && Dark(page, x, y);
            paperDark += !letter(x, y) && Dark(page, x, y);
        }
    EXPECT_GE(lettersDark, letters * 95 / 100);
    EXPECT_LE(paperDark, 300u) << "shading turned dark";
    EXPECT_LE(DarkIn(page, 0, 0, 60, 60), 20u) << "the vignetted corner is paper";
}

// Dark bands along the left edge, from narrower than the local window to wider than it,
// with grain: each comes out solid, so that the peeling sees a band and not a hollow one
// whose inner rim would stay on the page as a line.
TEST(Threshold, BandsAtTheEdgeComeOutSolid) {
    for (uint32_t band : {12u, 20u, 24u, 30u, 40u, 90u}) {
        SCOPED_TRACE(band);
        CxImage page;
        GreyPage(page, [&](uint32_t x, uint32_t y) {
            const auto grain = static_cast<uint8_t>((x * 7 + y * 3) % 12);
            return static_cast<uint8_t>(x < band ? 20 + grain : 225 + grain);
        });
        std::string error;
        ASSERT_TRUE(cleaning::ReduceToOneBit(page, {}, error)) << error;
        EXPECT_EQ(DarkIn(page, 0, 0, band, kHeight), uint64_t{band} * kHeight);
        EXPECT_EQ(DarkIn(page, band + 2, 0, kWidth, kHeight), 0u);
    }
}

// A line of letters printed close to the top edge, inside the margin the border library
// clears along every edge, on a page with a band at the left: the letters come back whole.
TEST(Detached, ALineNearTheEdgeComesBack) {
    Drawing d(static_cast<size_t>(kWidth) * kHeight, kPaper);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Letters: rings 7 wide and 10 tall, strokes of 2 pixels, every 12 pixels.
            const uint32_t cx = (x + 12 - 80) % 12;
            const bool letterBox = x >= 80 && x < 560 && y >= 4 && y < 14 && cx < 7;
            const bool letter = letterBox && (cx < 2 || cx >= 5 || y < 6 || y >= 12);
            if (x < 40)
                At(d, x, y) = kBorder;
            else if (letter)
                At(d, x, y) = kContent;
        }
    const Score score = Clean(d, PipelineSettings{});
    EXPECT_EQ(score.contentLost, 0u);
    EXPECT_EQ(score.borderLeft, 0u);
}

// Lines of text running off the page's left edge, their first letters inside the frame the
// border library clears along every edge (the first one cut by the edge itself): those
// letters are the lines' own and come back. The next page's letters showing at the right
// edge, beyond a gutter, stay away.
TEST(EdgeLetters, LettersCutByTheEdgeComeBackTheNextPagesStayAway) {
    Drawing d(static_cast<size_t>(kWidth) * kHeight, kPaper);
    for (uint32_t line = 0; line < 20; ++line)
        for (uint32_t y = 100 + 30 * line; y < 110 + 30 * line; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Rings 7 wide and 10 tall, strokes of 2 pixels, every 12 pixels from the
                // edge on: the first one's left stroke lies on the edge.
                const uint32_t cx = x < 420 ? x % 12 : kWidth - 1 - x, cy = y - 100 - 30 * line;
                const bool ring = cx < 7 && (cx < 2 || cx >= 5 || cy < 2 || cy >= 8);
                if (ring && x < 420)
                    At(d, x, y) = kContent;
                else if (ring) // at the right edge, past a gutter of 14 letters' width
                    At(d, x, y) = kBorder;
            }
    PageFindings findings;
    const Score score = Clean(d, PipelineSettings{}, &findings);
    EXPECT_EQ(score.contentLost, 0u);
    EXPECT_EQ(score.borderLeft, 0u);
}

// The ink guard: a good page is not flagged; the same page wiped by a threshold set far
// too low is, and the report's numbers say how much ink went.
TEST(InkGuard, QuietOnAGoodPageAndFlagsAWipedOne) {
    auto level = [](uint32_t x, uint32_t y) {
        const bool stroke = y % 24 < 12 && x % 10 < 3 && x > 40 && x < 560;
        return static_cast<uint8_t>(stroke ? 120 : 190);
    };
    for (bool wiped : {false, true}) {
        CxImage page, result;
        GreyPage(page, level);
        PipelineSettings settings;
        if (wiped) {
            settings.threshold.rule = ThresholdRule::Fixed;
            settings.threshold.level = 60;
        }
        cleaning::PageStatistics statistics;
        PageFindings findings;
        std::string error;
        ASSERT_TRUE(RunPagePipeline(page, settings, 0, {}, result, statistics, findings, error))
            << error;
        ASSERT_TRUE(findings.ink.measured);
        EXPECT_GT(findings.ink.referenceRuns, 1000u);
        EXPECT_EQ(findings.ink.flagged, wiped)
            << findings.ink.keptRuns << " of " << findings.ink.referenceRuns;
        if (wiped) {
            EXPECT_EQ(findings.ink.keptRuns, 0u);
        }
    }
    // A page that came in as 1 bit has no grey to compare with.
    PageFindings findings;
    Clean(DrawBands(), PipelineSettings{}, &findings);
    EXPECT_FALSE(findings.ink.measured);
    EXPECT_FALSE(findings.ink.flagged);
}

} // namespace
