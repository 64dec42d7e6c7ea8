// The page steps' word-at-a-time questions against plain answers to the same questions
// (Leptonica's own scans, counts, regions and morphology), exactly, and the peeling's
// statistics against the same answers read off the pictures: on the
// ground-truth pages of bench/ground-truth, the bundled sample, real scans, and small
// random pictures whose widths fall on either side of a 32-bit word. The pictures are
// taken at every stage of the steps (as binarised, peeled, finished, restored), so that
// whatever the binarisation or the steps do to a page, the fast answers must agree with
// the plain ones on it. Restoring is skipped where nothing taken touches anything kept;
// that is only sound while every piece it gives back touches something kept, which is
// checked on the pages where it gives something back.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "border_finishing.h"
#include "case_name.h"
#include "content_guard.h"
#include "content_restoring.h"
#include "library_peeling.h"
#include "page_pipeline.h"
#include "pix_bridge.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using cleaning::Edge;
using cleaning::kBottom;
using cleaning::kEdges;
using cleaning::kLeft;
using cleaning::kRight;
using cleaning::kTop;
using cleaning::PerEdge;
using cleaning::PixPtr;

// -- the plain answers

PerEdge<uint32_t> PlainWhiteBands(PIX *pix) {
    const auto width = static_cast<uint32_t>(pixGetWidth(pix));
    const auto height = static_cast<uint32_t>(pixGetHeight(pix));
    l_int32 top = 0, bottom = 0, left = 0, right = 0;
    if (pixScanForForeground(pix, nullptr, L_FROM_TOP, &top) != 0)
        return {height, height, width, width};
    pixScanForForeground(pix, nullptr, L_FROM_BOT, &bottom);
    pixScanForForeground(pix, nullptr, L_FROM_LEFT, &left);
    pixScanForForeground(pix, nullptr, L_FROM_RIGHT, &right);
    return {static_cast<uint32_t>(top), height - 1 - static_cast<uint32_t>(bottom),
            static_cast<uint32_t>(left), width - 1 - static_cast<uint32_t>(right)};
}

uint64_t PlainCountIn(PIX *pix, int x, int y, int w, int h) {
    BOX *box = boxCreate(x, y, w, h);
    l_int32 count = 0;
    pixCountPixelsInRect(pix, box, &count, nullptr);
    boxDestroy(&box);
    return static_cast<uint64_t>(count);
}

bool Dark(PIX *pix, int x, int y) {
    l_uint32 value = 0;
    return x >= 0 && y >= 0 && x < pixGetWidth(pix) && y < pixGetHeight(pix) &&
           pixGetPixel(pix, x, y, &value) == 0 && value != 0;
}

bool TouchesDark(PIX *pix, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && Dark(pix, x + dx, y + dy))
                return true;
    return false;
}

// Leptonica's morphology: the taken pixels against the kept ones grown by a pixel.
bool PlainCutTouchesKept(PIX *original, PIX *kept) {
    PixPtr taken(pixSubtract(nullptr, original, kept));
    PixPtr near(pixDilateBrick(nullptr, kept, 3, 3));
    pixAnd(taken.get(), taken.get(), near.get());
    l_int32 empty = 1;
    pixZero(taken.get(), &empty);
    return !empty;
}

// Every region Leptonica finds in the zone, and whether one reaches both of its ends.
bool PlainRegionSpans(PIX *pix, const BOX &zone, bool across) {
    BOX *clip = boxCreate(zone.x, zone.y, zone.w, zone.h);
    PixPtr part(pixClipRectangle(pix, clip, nullptr));
    boxDestroy(&clip);
    BOXA *boxes = pixConnCompBB(part.get(), 8);
    bool spans = false;
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        spans = spans || (across ? x == 0 && w == zone.w : y == 0 && h == zone.h);
    }
    boxaDestroy(&boxes);
    return spans;
}

// -- the comparisons, on one picture

// Zones to search for regions spanning them: the edge zones between the white frame and
// the band limit (where the finishing looks), the whole picture and a part in the middle.
std::vector<BOX> ZonesOf(PIX *pix) {
    const int width = pixGetWidth(pix), height = pixGetHeight(pix);
    const PerEdge<uint32_t> frame = PlainWhiteBands(pix);
    const PerEdge<uint32_t> limit = cleaning::BandLimits(width, height, 25);
    std::vector<BOX> zones{{0, 0, width, height, 0},
                           {width / 5, height / 3, width / 2, height / 4, 0}};
    const int innerLeft = static_cast<int>(frame[kLeft]), innerTop = static_cast<int>(frame[kTop]);
    const int innerWidth = width - innerLeft - static_cast<int>(frame[kRight]);
    const int innerHeight = height - innerTop - static_cast<int>(frame[kBottom]);
    for (Edge edge : kEdges) {
        if (frame[edge] >= limit[edge])
            continue;
        const int depth = static_cast<int>(limit[edge] - frame[edge]);
        const bool across = edge == kTop || edge == kBottom;
        zones.push_back({edge == kRight ? width - static_cast<int>(limit[kRight]) : innerLeft,
                         edge == kBottom ? height - static_cast<int>(limit[kBottom]) : innerTop,
                         across ? innerWidth : depth, across ? depth : innerHeight, 0});
    }
    zones.erase(std::remove_if(zones.begin(), zones.end(),
                               [](const BOX &b) { return b.w <= 0 || b.h <= 0; }),
                zones.end());
    return zones;
}

void ExpectSameAnswers(PIX *pix, const std::string &what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(cleaning::WhiteBands(pix), PlainWhiteBands(pix));
    const int width = pixGetWidth(pix), height = pixGetHeight(pix);
    EXPECT_EQ(cleaning::DarkPixelCount(pix), PlainCountIn(pix, 0, 0, width, height));
    // The guard's middle at several limits, and rectangles starting and ending inside words.
    for (unsigned percent : {1u, 10u, 25u, 50u}) {
        const PerEdge<uint32_t> limit = cleaning::BandLimits(width, height, percent);
        const int x = static_cast<int>(limit[kLeft]), y = static_cast<int>(limit[kTop]);
        const int w = width - 2 * x, h = height - 2 * y;
        EXPECT_EQ(cleaning::DarkPixelCountIn(pix, x, y, w, h), PlainCountIn(pix, x, y, w, h))
            << percent << " %";
    }
    for (int x : {0, 1, 31, 33, width / 3})
        for (int w : {1, 30, 32, 64, width})
            EXPECT_EQ(cleaning::DarkPixelCountIn(pix, x, 1, w, height / 2),
                      PlainCountIn(pix, x, 1, w, height / 2))
                << "x " << x << " w " << w;
    for (const BOX &zone : ZonesOf(pix))
        for (bool across : {false, true})
            EXPECT_EQ(cleaning::RegionSpansZone(pix, zone, across),
                      PlainRegionSpans(pix, zone, across))
                << "zone " << zone.x << "," << zone.y << " " << zone.w << "x" << zone.h
                << (across ? " across" : " down");
}

// What restoring gave back (`restored` minus `kept`) comes in pieces, each joined to a
// pixel that was kept before it ran.
void ExpectRestoredPiecesTouchKept(PIX *kept, PIX *restored) {
    PixPtr given(pixSubtract(nullptr, restored, kept));
    PIXA *pieces = nullptr;
    BOXA *boxes = pixConnComp(given.get(), &pieces, 8);
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh);
        PixPtr piece(pixaGetPix(pieces, i, L_CLONE));
        bool touches = false;
        for (int y = 0; y < bh && !touches; ++y)
            for (int x = 0; x < bw && !touches; ++x)
                touches = Dark(piece.get(), x, y) && TouchesDark(kept, bx + x, by + y);
        EXPECT_TRUE(touches) << "a piece at " << bx << "," << by << " (" << bw << "x" << bh
                             << ") came back joined to nothing kept";
    }
    boxaDestroy(&boxes);
    pixaDestroy(&pieces);
}

// Runs the steps on `page` one by one, comparing the answers at every stage.
void CompareThroughTheSteps(CxImage &page) {
    std::string error;
    ASSERT_TRUE(cleaning::ReduceToOneBit(page, {}, error)) << error;
    CxImage peeledImage;
    ASSERT_TRUE(cleaning::RemoveBordersWithLibrary(page, peeledImage, error)) << error;
    PixPtr original = cleaning::DarkPixelsOf(page);
    PixPtr peeled = cleaning::DarkPixelsOf(peeledImage);
    ASSERT_TRUE(original && peeled);
    // The peeling's own statistics (--peel-only), read off the two images.
    const cleaning::PageStatistics measured = cleaning::MeasurePage(page, peeledImage);
    PixPtr cleared(pixSubtract(nullptr, original.get(), peeled.get()));
    l_int32 clearedCount = 0;
    pixCountPixels(cleared.get(), &clearedCount, nullptr);
    EXPECT_EQ(measured.pixelsCleared, static_cast<uint64_t>(clearedCount));
    const PerEdge<uint32_t> blank = PlainWhiteBands(peeled.get());
    EXPECT_EQ((PerEdge<uint32_t>{measured.blankTop, measured.blankBottom, measured.blankLeft,
                                 measured.blankRight}),
              blank);
    ExpectSameAnswers(original.get(), "as binarised");
    ExpectSameAnswers(peeled.get(), "peeled");
    EXPECT_EQ(cleaning::CutTouchesKept(original.get(), peeled.get()),
              PlainCutTouchesKept(original.get(), peeled.get()));

    const PerEdge<uint32_t> limit =
        cleaning::BandLimits(page.GetWidth(), page.GetHeight(), cleaning::kDefaultMaxBandPercent);
    PixPtr finished(pixCopy(nullptr, peeled.get()));
    ASSERT_FALSE(cleaning::FinishBorders(original.get(), finished.get(), limit).failed);
    ExpectSameAnswers(finished.get(), "finished");
    const bool touches = cleaning::CutTouchesKept(original.get(), finished.get());
    EXPECT_EQ(touches, PlainCutTouchesKept(original.get(), finished.get()));

    PixPtr restored(pixCopy(nullptr, finished.get()));
    ASSERT_FALSE(cleaning::RestoreContent(original.get(), restored.get(), limit).failed);
    ExpectSameAnswers(restored.get(), "restored");
    ExpectRestoredPiecesTouchKept(finished.get(), restored.get());
    if (!touches) {
        l_int32 same = 0;
        pixEqual(finished.get(), restored.get(), &same);
        EXPECT_TRUE(same);
    }
}

// -- the pages

struct PageCase {
    const char *name;
    std::filesystem::path file;
};

void PrintTo(const PageCase &page, std::ostream *out) {
    *out << page.name;
}

std::vector<PageCase> Pages() {
    const std::filesystem::path bands = TRIMORA_BAND_PAGES;
    return {
        {"RaggedBands", bands / "ragged.bmp"},
        {"WedgeBands", bands / "wedge.bmp"},
        {"SkewedPage", bands / "skewed.bmp"},
        {"UnevenBands", bands / "uneven.bmp"},
        {"BundledSample", testsupport::SourcePath("samples/scan-a4-300dpi.bmp")},
        // 2528 pixels wide: every row ends on a whole word.
        {"FeynmanG4", testsupport::TestDataPath("scans-leptonica/feyn.tif")},
        {"BoxedPage", testsupport::TestDataPath("scans-leptonica/boxedpage.jpg")},
        {"BookOnBlack", testsupport::TestDataPath("scans-leptonica/binding-example.45.jpg")},
        {"Engraving", testsupport::TestDataPath("scans-leptonica/cavalerie.11.jpg")},
        {"W91Fragment", testsupport::TestDataPath("scans-leptonica/w91frag.jpg")},
    };
}

class FastPathsOnPages : public testing::TestWithParam<PageCase> {};

TEST_P(FastPathsOnPages, AnswerAsThePlainFormsDoAtEveryStep) {
    const PageCase &c = GetParam();
    SKIP_IF_MISSING(c.file);
    CxImage page;
    ASSERT_TRUE(page.Load(c.file.string().c_str(), CXIMAGE_FORMAT_UNKNOWN)) << page.GetLastError();
    CompareThroughTheSteps(page);
}

INSTANTIATE_TEST_SUITE_P(Pages, FastPathsOnPages, testing::ValuesIn(Pages()),
                         testsupport::CaseName());

// -- small random pictures, at widths around a word

PixPtr RandomPicture(std::mt19937 &random, int width, int height, double density) {
    PixPtr pix(pixCreate(width, height, 1));
    std::bernoulli_distribution dark(density);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark(random))
                pixSetPixel(pix.get(), x, y, 1);
    return pix;
}

TEST(FastPathsOnRandomPictures, AnswerAsThePlainFormsDo) {
    std::mt19937 random(22);
    for (int width : {1, 2, 31, 32, 33, 63, 64, 65, 97})
        for (int height : {1, 3, 40})
            for (double density : {0.0, 0.02, 0.3, 0.7, 1.0}) {
                const std::string what = std::to_string(width) + "x" + std::to_string(height) +
                                         " at " + std::to_string(density);
                PixPtr original = RandomPicture(random, width, height, density);
                ExpectSameAnswers(original.get(), what);
                // Keep part of it: the rest is taken.
                PixPtr keep = RandomPicture(random, width, height, 0.05);
                PixPtr kept(pixAnd(nullptr, original.get(), keep.get()));
                EXPECT_EQ(cleaning::CutTouchesKept(original.get(), kept.get()),
                          PlainCutTouchesKept(original.get(), kept.get()))
                    << what;
                for (int i = 0; i < 6; ++i) {
                    std::uniform_int_distribution<int> xs(0, width - 1), ys(0, height - 1);
                    const int x = xs(random), y = ys(random);
                    std::uniform_int_distribution<int> ws(1, width - x), hs(1, height - y);
                    const BOX zone{x, y, ws(random), hs(random), 0};
                    for (bool across : {false, true})
                        EXPECT_EQ(cleaning::RegionSpansZone(original.get(), zone, across),
                                  PlainRegionSpans(original.get(), zone, across))
                            << what;
                }
            }
}

// Taken pixels one step diagonally from a kept one, across a word's edge, still touch it;
// two steps away they do not.
TEST(CutTouchesKept, SeesNeighboursAcrossWordEdges) {
    PixPtr original(pixCreate(70, 3, 1));
    PixPtr kept(pixCreate(70, 3, 1));
    pixSetPixel(original.get(), 31, 0, 1);
    pixSetPixel(original.get(), 32, 1, 1);
    pixSetPixel(kept.get(), 32, 1, 1);
    EXPECT_TRUE(cleaning::CutTouchesKept(original.get(), kept.get()));
    pixSetPixel(kept.get(), 32, 1, 0);
    pixSetPixel(original.get(), 32, 1, 0);
    pixSetPixel(kept.get(), 33, 2, 1);
    EXPECT_FALSE(cleaning::CutTouchesKept(original.get(), kept.get()));
    pixSetPixel(kept.get(), 64, 2, 1);
    pixSetPixel(original.get(), 63, 1, 1);
    EXPECT_TRUE(cleaning::CutTouchesKept(original.get(), kept.get()));
}

} // namespace
