// The sheet and its margins on small drawn scenes with known answers: what surrounds the
// page's own sheet (a dark table, a facing page's column beyond the gutter, the next page
// past the line where they meet, a book's page stack, the rings of a binding) goes, and so
// do specks in its margins, while the page's text, its page number, a note in its margin,
// a plate printed to the sheet's edge and both pages of a spread stay.
// --no-sheet and --peel-only leave the page as the steps before gave it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "page_pipeline.h"
#include "ximage.h"

namespace {

using cleaning::PageFindings;
using cleaning::PipelineSettings;
using cleaning::RunPagePipeline;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// A grey scene, and what each of its pixels is: the page's own content, junk that must go,
// or anything else (paper, ground whose pixels may go either way).
enum Kind : uint8_t { kOther, kContent, kJunk };

struct Scene {
    std::vector<uint8_t> grey = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 0);
    std::vector<Kind> kind = std::vector<Kind>(static_cast<size_t>(kWidth) * kHeight, kOther);

    void Fill(int x0, int y0, int x1, int y1, uint8_t level, Kind k = kOther) {
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
                grey[static_cast<size_t>(y) * kWidth + x] = level;
                kind[static_cast<size_t>(y) * kWidth + x] = k;
            }
    }
    // A letter: the outline of a 7 x 11 box, 2 pixels thick.
    void Letter(int x, int y, uint8_t ink, Kind k) {
        Fill(x, y, x + 7, y + 2, ink, k);
        Fill(x, y + 9, x + 7, y + 11, ink, k);
        Fill(x, y, x + 2, y + 11, ink, k);
        Fill(x + 5, y, x + 7, y + 11, ink, k);
    }
    // Lines of letters in groups of five (words) filling the box.
    void Text(int x0, int y0, int x1, int y1, Kind k = kContent, uint8_t ink = 30) {
        for (int y = y0; y + 11 <= y1; y += 20)
            for (int x = x0; x + 7 <= x1; x += 10)
                if ((x - x0) / 10 % 6 != 5)
                    Letter(x, y, ink, k);
    }
};

struct Score {
    uint64_t junkLeft = 0, junk = 0;
    uint64_t contentLost = 0, content = 0;
};

Score Clean(const Scene &scene, const PipelineSettings &settings, PageFindings &findings) {
    CxImage page, result;
    EXPECT_NE(page.Create(kWidth, kHeight, 8, CXIMAGE_FORMAT_PNG), nullptr);
    page.SetGrayPalette();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            page.SetPixelIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                               scene.grey[static_cast<size_t>(y) * kWidth + x]);
    cleaning::PageStatistics statistics;
    std::string error;
    EXPECT_TRUE(RunPagePipeline(page, settings, 0, nullptr, result, statistics, findings, error))
        << error;
    Score score;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const RGBQUAD c =
                result.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const bool dark = c.rgbRed + c.rgbGreen + c.rgbBlue < 383;
            const Kind kind = scene.kind[static_cast<size_t>(y) * kWidth + x];
            score.junk += kind == kJunk;
            score.junkLeft += kind == kJunk && dark;
            score.content += kind == kContent;
            score.contentLost += kind == kContent && !dark;
        }
    return score;
}

constexpr uint8_t kPaper = 225;
constexpr uint8_t kGround = 35;

// A gutter's shadow down the scene at column `middle`, 24 pixels wide: a dip of the
// paper's level, deeper from row 140 to 500 than at its ends.
void DrawGutter(Scene &s, int middle, int top = 20, int bottom = 620) {
    for (int x = middle - 12; x < middle + 12; ++x) {
        const int depth = 12 - std::abs(x - middle);
        s.Fill(x, top, x + 1, bottom, static_cast<uint8_t>(kPaper - 4 * depth));
        s.Fill(x, 140, x + 1, 500, static_cast<uint8_t>(kPaper - 8 * depth));
    }
}

struct SceneCase {
    const char *name;
    std::function<Scene()> draw;
};

const SceneCase kScenes[] = {
    // A receipt on a dark table: far more than a quarter of the scan is ground.
    {"DarkTableAroundASmallSheet",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround, kJunk);
         s.Fill(150, 180, 330, 470, kPaper);
         s.Text(165, 200, 315, 455);
         return s;
     }},
    // A book photographed open: beyond the gutter's shadow, a column of the facing page's
    // text, cut by the scan's edge.
    {"FacingPagesColumn",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(0, 20, 110, 620, 160);
         s.Text(0, 60, 90, 580, kJunk, 30);
         s.Fill(110, 20, 125, 620, 130);
         s.Fill(125, 20, 465, 620, kPaper);
         s.Text(175, 70, 425, 560);
         return s;
     }},
    // A book's page stack beside the page: thin dark stripes on light edges of paper.
    {"StripedPageStack",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(15, 15, 400, 625, kPaper);
         for (int x = 400; x < 445; x += 5) {
             s.Fill(x, 15, x + 3, 625, 200);
             s.Fill(x + 3, 15, x + 5, 625, 110, kJunk);
         }
         s.Text(60, 60, 360, 580);
         return s;
     }},
    // The rings of a spiral binding over a dark ground beside the sheet.
    {"BindingRings",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(70, 10, 470, 630, kPaper);
         for (int y = 40; y < 600; y += 36) {
             s.Fill(10, y, 60, y + 14, 170, kJunk);
             s.Fill(18, y + 4, 52, y + 10, kGround, kJunk);
         }
         s.Text(120, 60, 430, 580);
         return s;
     }},
    // A shadow bulging into the page from the dark band along its right side, over the
    // ends of the text's lines: the lines stay whole, the band goes.
    {"ShadowBulgingFromASideBand",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kPaper);
         s.Fill(450, 0, kWidth, kHeight, kGround, kJunk);
         s.Fill(380, 260, 450, 400, 150);
         s.Text(60, 60, 430, 580, kContent, 20);
         return s;
     }},
    // A plate printed to the sheet's right edge, over the table: it stays whole.
    {"PlateRunningToTheEdge",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround, kJunk);
         s.Fill(40, 40, 440, 600, kPaper);
         s.Text(80, 80, 400, 250);
         for (int y = 300; y < 560; ++y)
             for (int x = 200; x < 440; ++x)
                 if ((x / 3 + y / 3) % 2 == 0)
                     s.Fill(x, y, x + 1, y + 1, 40, kContent);
         return s;
     }},
    // A book's facing page beyond a shallow gutter, nearly as bright as the page: the
    // gutter's shadow dips the paper's levels down the whole scan, deeper along its middle
    // than at its ends, and beyond it lies a strip of the facing page cut by the scan's edge.
    {"FacingPageBeyondAShallowGutter",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(0, 20, kWidth, 620, kPaper);
         DrawGutter(s, 352);
         s.Fill(364, 20, kWidth, 620, 215);
         s.Text(370, 60, kWidth, 580, kJunk);
         s.Text(40, 60, 310, 580);
         return s;
     }},
    // The next page below the page, past the dark line where they meet, which fades along
    // part of its length; no ground around either.
    {"NextPageBelowADarkLine",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kPaper);
         s.Fill(0, 496, 300, 512, 150);
         s.Fill(300, 496, kWidth, 512, 195);
         s.Fill(0, 512, kWidth, kHeight, 215);
         s.Text(20, 530, 460, kHeight, kJunk);
         s.Text(40, 40, 440, 470);
         return s;
     }},
    // A spread: two whole pages on a dark table with the gutter's shadow between them. Both
    // are pages and stay.
    {"SpreadOfTwoWholePages",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(10, 30, 470, 610, kPaper);
         DrawGutter(s, 240, 30, 610);
         s.Text(30, 60, 215, 580);
         s.Text(265, 60, 450, 580);
         return s;
     }},
    // A fold's shadow down the page near its right edge, as deep as a gutter's, with a
    // note in the margin beyond it: the page's own paper, with the table around it, not a
    // page cut by the scan's edge; nothing beyond it goes.
    {"MarginalNoteBeyondAFold",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(10, 20, 466, 620, kPaper);
         DrawGutter(s, 396);
         s.Text(40, 60, 360, 580);
         s.Text(420, 200, 458, 260);
         return s;
     }},
    // A thick printed rule down the page, nearly from its top to its bottom, with the page
    // number in the margin beyond it: ink, not a gutter's shadow; nothing beyond it goes.
    {"PageNumberBeyondAThickRule",
     [] {
         Scene s;
         s.Fill(0, 0, kWidth, kHeight, kGround);
         s.Fill(0, 10, kWidth, 630, kPaper);
         s.Fill(120, 30, 132, 610, 40, kContent);
         s.Letter(80, 40, 30, kContent);
         s.Letter(90, 40, 30, kContent);
         s.Text(160, 60, 440, 580);
         return s;
     }},
};

void PrintTo(const SceneCase &scene, std::ostream *out) {
    *out << scene.name;
}

class SheetScenes : public testing::TestWithParam<SceneCase> {};

TEST_P(SheetScenes, TheSurroundGoesAndTheContentStays) {
    const Scene scene = GetParam().draw();
    PageFindings findings;
    const Score score = Clean(scene, PipelineSettings{}, findings);
    EXPECT_EQ(score.contentLost, 0u) << "of " << score.content;
    EXPECT_LE(score.junkLeft, score.junk / 200) << "of " << score.junk;
    EXPECT_TRUE(findings.sheetRan);
    EXPECT_FALSE(findings.sheetFlagged);
    // The content box holds the content.
    EXPECT_GT(findings.content.w, 0);

    // Without the sheet steps the surround is left as the border steps leave it.
    PipelineSettings off;
    off.sheet = false;
    PageFindings offFindings;
    const Score plain = Clean(scene, off, offFindings);
    EXPECT_FALSE(offFindings.sheetRan);
    EXPECT_EQ(plain.contentLost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Drawn, SheetScenes, testing::ValuesIn(kScenes), testsupport::CaseName());

TEST(Sheet, OutlineFollowsASmallSheetOnATable) {
    Scene s;
    s.Fill(0, 0, kWidth, kHeight, kGround);
    s.Fill(150, 180, 330, 470, kPaper);
    s.Text(165, 200, 315, 455);
    PageFindings findings;
    Clean(s, PipelineSettings{}, findings);
    ASSERT_TRUE(findings.sheetFound);
    ASSERT_GE(findings.sheetOutline.size(), 4u);
    for (const cleaning::OutlinePoint &p : findings.sheetOutline) {
        EXPECT_NEAR(std::clamp(p.x, 150, 330), p.x, 12) << p.x << "," << p.y;
        EXPECT_NEAR(std::clamp(p.y, 180, 470), p.y, 12) << p.x << "," << p.y;
        const bool onVertical = std::abs(p.x - 150) <= 12 || std::abs(p.x - 330) <= 12;
        const bool onHorizontal = std::abs(p.y - 180) <= 12 || std::abs(p.y - 470) <= 12;
        EXPECT_TRUE(onVertical || onHorizontal) << p.x << "," << p.y;
    }
    EXPECT_NEAR(findings.content.x, 165, 2);
    EXPECT_NEAR(findings.content.y, 200, 2);
}

TEST(Sheet, AScanThatIsAllSheetLosesNothing) {
    Scene s;
    s.Fill(0, 0, kWidth, kHeight, kPaper);
    s.Text(10, 10, 470, 630);
    PageFindings findings;
    const Score score = Clean(s, PipelineSettings{}, findings);
    EXPECT_FALSE(findings.sheetFound);
    EXPECT_EQ(score.contentLost, 0u);
    ASSERT_EQ(findings.sheetOutline.size(), 4u);
    EXPECT_EQ(findings.sheetOutline[2].x, kWidth);
    EXPECT_EQ(findings.sheetOutline[2].y, kHeight);
}

TEST(Sheet, PeelOnlyRunsNoSheetStep) {
    Scene s;
    s.Fill(0, 0, kWidth, kHeight, kGround);
    s.Fill(150, 180, 330, 470, kPaper);
    PipelineSettings settings;
    settings.peelOnly = true;
    PageFindings findings;
    Clean(s, settings, findings);
    EXPECT_FALSE(findings.sheetRan);
}

// The scene as a 1-bit page through the whole pipeline.
Score CleanOneBit(const Scene &scene, PageFindings &findings) {
    CxImage page, result;
    EXPECT_NE(page.Create(kWidth, kHeight, 1, CXIMAGE_FORMAT_TIF), nullptr);
    page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            page.SetPixelIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                               scene.grey[static_cast<size_t>(y) * kWidth + x] < 128);
    cleaning::PageStatistics statistics;
    std::string error;
    EXPECT_TRUE(
        RunPagePipeline(page, PipelineSettings{}, 0, nullptr, result, statistics, findings, error))
        << error;
    Score score;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool dark =
                result.GetPixelIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) == 1;
            const Kind kind = scene.kind[static_cast<size_t>(y) * kWidth + x];
            score.junk += kind == kJunk;
            score.junkLeft += kind == kJunk && dark;
            score.content += kind == kContent;
            score.contentLost += kind == kContent && !dark;
        }
    return score;
}

// A white page with a column of text, its page number ("00") and a two-line note in the
// left margin.
Scene WhitePageWithText() {
    Scene s;
    s.Fill(0, 0, kWidth, kHeight, 255);
    s.Text(100, 80, 400, 540);
    s.Letter(240, 600, 0, kContent);
    s.Letter(250, 600, 0, kContent);
    s.Text(20, 200, 80, 240, kContent, 0);
    return s;
}

// Margins on a 1-bit page: specks go; the page number, a note in the margin and the dots
// and rules of the text stay.
TEST(Margins, SpecksGoWhilePageNumberAndMarginalNoteStay) {
    Scene s = WhitePageWithText();
    s.Fill(100, 545, 400, 547, 0, kContent); // a rule under the text
    const int specks[][2] = {{30, 40}, {450, 90}, {440, 400}, {60, 600}, {30, 500}, {420, 620}};
    for (const auto &p : specks)
        s.Fill(p[0], p[1], p[0] + 2, p[1] + 2, 0, kJunk);
    for (int y = 0; y < kHeight; ++y) // a stray line down the right margin
        if (y > 100 && y < 500)
            s.Fill(462, y, 463, y + 1, 0, kJunk);
    PageFindings findings;
    const Score score = CleanOneBit(s, findings);
    EXPECT_EQ(score.junkLeft, 0u);
    EXPECT_EQ(score.contentLost, 0u);
    EXPECT_GT(findings.marginsRemoved, 0u);
    EXPECT_EQ(findings.content.x, 20);
    EXPECT_EQ(findings.content.y, 80);
}

// What the margins of a 1-bit page hold besides specks and whole lines: each scene adds its
// junk to the white page with text, sometimes with content that looks like it and stays.
const SceneCase kMarginScenes[] = {
    // A page stack's stripes come through as short dashes, one under the other, and the
    // sheet's top edge as short dashes along it.
    {"StripesInShortPieces",
     [] {
         Scene s = WhitePageWithText();
         for (int y = 60; y < 580; y += 19)
             s.Fill(450, y, 452, y + 15, 0, kJunk);
         for (int x = 90; x < 420; x += 21)
             s.Fill(x, 30, x + 17, 32, 0, kJunk);
         return s;
     }},
    // The first letters of the next page's lines, beyond the page's right margin at the
    // scan's edge; text set down the left edge (one unbroken run of letters) stays.
    {"NextPagesLettersAtTheEdge",
     [] {
         Scene s = WhitePageWithText();
         for (int y = 80; y + 11 <= 540; y += 20)
             s.Letter(466, y, 0, kJunk);
         for (int y = 300; y + 11 <= 480; y += 12)
             s.Letter(4, y, 0, kContent);
         return s;
     }},
    // The next page's black edge, a bar as thick as a letter down the right margin.
    {"NextPagesBlackEdge",
     [] {
         Scene s = WhitePageWithText();
         s.Fill(452, 40, 462, 600, 0, kJunk);
         return s;
     }},
    // The grain of a shadow along the right edge: pieces a third of a letter, close
    // together, none of letter size.
    {"ShadowGrain",
     [] {
         Scene s = WhitePageWithText();
         for (int y = 120; y < 500; y += 9)
             for (int x = 430 + (y / 9) % 3 * 3; x < 470; x += 10)
                 s.Fill(x, y, x + 4, y + 4, 0, kJunk);
         return s;
     }},
    // A shadow's grain with blobs of a letter's size among its dust, each at its own height,
    // none on a line with another; the page number's two digits, alone amid dust of their
    // own, stay.
    {"ShadowGrainWithLetterSizedBlobs",
     [] {
         Scene s = WhitePageWithText();
         unsigned seed = 7;
         const auto next = [&seed](int range) {
             seed = seed * 1103515245u + 12345u;
             return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
         };
         for (int y = 110; y < 520; y += 6) {
             for (int x = 438 + y % 4; x < 474; x += 9) {
                 const int dx = next(3), dy = next(2);
                 s.Fill(x + dx, y + dy, x + dx + 3, y + dy + 2, 0, kJunk);
             }
             if (y % 42 == 8 && y > 140 && y < 490) {
                 const int x = 438 + next(32);
                 s.Fill(x, y, x + 4, y + 4, 0, kJunk);
             }
             if (y % 30 == 20 && y > 140 && y < 490) {
                 const int x = 438 + next(30);
                 s.Fill(x, y + next(6), x + 5 + next(3), y + 9 + next(3), 0, kJunk);
             }
         }
         const int dustRows[] = {584, 590, 616, 622};
         for (int x = 216; x < 280; x += 4)
             s.Fill(x, dustRows[x / 4 % 4], x + 3, dustRows[x / 4 % 4] + 2, 0);
         return s;
     }},
};

class MarginScenes : public testing::TestWithParam<SceneCase> {};

TEST_P(MarginScenes, TheJunkGoesAndTheContentStays) {
    const Scene scene = GetParam().draw();
    PageFindings findings;
    const Score score = CleanOneBit(scene, findings);
    EXPECT_EQ(score.contentLost, 0u) << "of " << score.content;
    EXPECT_EQ(score.junkLeft, 0u) << "of " << score.junk;
}

INSTANTIATE_TEST_SUITE_P(Drawn, MarginScenes, testing::ValuesIn(kMarginScenes),
                         testsupport::CaseName());

} // namespace
