// Straight and upright pages before the border steps: a drawn page of text tilted by
// angles up to 15° either way comes out with no measurable tilt, at its own size, in 1 bit
// and in grey; a page turned by quarter turns comes back upright pixel for pixel; pictures
// and blank pages are left exactly as they were; the steps report what was done and write
// it on the picture of what was removed, and do nothing of it unless asked. A real page on
// which Leptonica's orientation test stays unclear is stood upright by tesseract's.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "colour_kept.h"
#include "deskew.h"
#include "image_orientation.h"
#include "page_pipeline.h"
#include "page_turning.h"
#include "tesseract_orientation.h"
#include "test_data.h"
#include "text_page.h"
#include "ximage.h"

namespace {

using cleaning::DeskewMode;
using cleaning::PixPtr;
using cleaning::RotateMode;
using cleaning::TurningFindings;
using cleaning::TurningSettings;

std::vector<uint8_t> Pixels(const CxImage &image) {
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        bytes.insert(bytes.end(), image.GetRow(y), image.GetRow(y) + image.GetEffWidth());
    return bytes;
}

bool Turn(CxImage &page, DeskewMode deskew, RotateMode rotate, TurningFindings &findings) {
    TurningSettings settings;
    settings.deskew = deskew;
    settings.rotate = rotate;
    std::string error;
    const bool ok = cleaning::TurnPage(page, settings, {}, findings, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// A page tilted as a scan is: the drawing turned by Leptonica itself (area mapping for
// grey, so that the strokes' edges are grey as in a real scan).
void TiltedPage(double degrees, uint32_t bpp, CxImage &page) {
    PixPtr upright = testsupport::DrawTextPage();
    ASSERT_TRUE(upright);
    CxImage drawn;
    testsupport::TextPageImage(upright.get(), bpp, drawn);
    page.Copy(drawn);
    if (degrees != 0) {
        ASSERT_TRUE(cleaning::TurnPageBy(page, degrees));
    }
}

struct TiltCase {
    const char *name;
    double degrees; // clockwise
    uint32_t bpp;
};

class TiltedText : public testing::TestWithParam<TiltCase> {};

TEST_P(TiltedText, ComesOutStraightAtItsOwnSize) {
    const TiltCase &c = GetParam();
    CxImage page;
    TiltedPage(c.degrees, c.bpp, page);
    const uint32_t width = page.GetWidth(), height = page.GetHeight();
    TurningFindings findings;
    ASSERT_TRUE(Turn(page, DeskewMode::On, RotateMode::Off, findings));
    EXPECT_TRUE(findings.deskewed) << findings.deskewNote;
    EXPECT_NEAR(findings.angle, -c.degrees, 0.1);
    EXPECT_EQ(page.GetWidth(), width);
    EXPECT_EQ(page.GetHeight(), height);
    EXPECT_EQ(page.GetBpp(), c.bpp == 1 ? 1u : 8u);
    if (c.bpp != 1) {
        std::string error;
        ASSERT_TRUE(cleaning::ReduceToOneBit(page, {}, error)) << error;
    }
    double confidence = 0;
    EXPECT_LE(std::fabs(testsupport::MeasuredSkew(page, &confidence)), 0.1);
    EXPECT_GE(confidence, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Angles, TiltedText,
                         testing::Values(TiltCase{"OneBitFifteenAnticlockwise", -15, 1},
                                         TiltCase{"OneBitEightAnticlockwise", -8, 1},
                                         TiltCase{"OneBitOneAndAHalfClockwise", 1.5, 1},
                                         TiltCase{"OneBitSixClockwise", 6, 1},
                                         TiltCase{"OneBitFifteenClockwise", 15, 1},
                                         TiltCase{"GreyTwelveAnticlockwise", -12, 8},
                                         TiltCase{"GreyThreeQuartersClockwise", 0.75, 8},
                                         TiltCase{"GreyTenClockwise", 10, 8}),
                         testsupport::CaseName());

TEST(StraightText, IsLeftExactlyAsItWas) {
    CxImage page;
    TiltedPage(0, 1, page);
    const std::vector<uint8_t> before = Pixels(page);
    TurningFindings findings;
    ASSERT_TRUE(Turn(page, DeskewMode::On, RotateMode::Off, findings));
    EXPECT_FALSE(findings.deskewed);
    EXPECT_EQ(findings.deskewNote, "straight already");
    EXPECT_EQ(Pixels(page), before);
}

class QuarterTurnedText : public testing::TestWithParam<int> {};

// Quarter turns are lossless: the page comes back as drawn, bit for bit.
TEST_P(QuarterTurnedText, StandsUprightAsDrawn) {
    const int quarters = GetParam();
    PixPtr upright = testsupport::DrawTextPage();
    ASSERT_TRUE(upright);
    CxImage expected, page;
    testsupport::TextPageImage(upright.get(), 1, expected);
    PixPtr turned(pixRotateOrth(upright.get(), quarters));
    testsupport::TextPageImage(turned.get(), 1, page);
    TurningFindings findings;
    ASSERT_TRUE(Turn(page, DeskewMode::Off, RotateMode::Auto, findings));
    EXPECT_TRUE(findings.rotateNote.empty()) << findings.rotateNote;
    EXPECT_EQ(findings.quarterTurns, (4 - quarters) % 4);
    ASSERT_EQ(page.GetWidth(), expected.GetWidth());
    EXPECT_EQ(Pixels(page), Pixels(expected));
}

INSTANTIATE_TEST_SUITE_P(Turns, QuarterTurnedText, testing::Values(0, 1, 2, 3));

// Sideways and tilted at once: stood up first, then straightened.
TEST(QuarterTurnedText, TiltedAndSidewaysComesOutUprightAndStraight) {
    CxImage page;
    TiltedPage(5, 1, page);
    PixPtr dark = cleaning::DarkPixelsOf(page);
    PixPtr sideways(pixRotateOrth(dark.get(), 3));
    cleaning::StoreDarkPixels(sideways.get(), page);
    TurningFindings findings;
    ASSERT_TRUE(Turn(page, DeskewMode::On, RotateMode::Auto, findings));
    EXPECT_EQ(findings.quarterTurns, 1);
    EXPECT_TRUE(findings.deskewed);
    EXPECT_EQ(page.GetWidth(), static_cast<uint32_t>(testsupport::kTextPageWidth));
    EXPECT_LE(std::fabs(testsupport::MeasuredSkew(page)), 0.1);
}

// Pages without text lines: a photograph-like picture (soft light, blobs of every size),
// and a blank sheet.
void Picture(CxImage &page) {
    page.Create(900, 1200, 8, CXIMAGE_FORMAT_PNG);
    page.SetGrayPalette();
    std::mt19937 random(7);
    std::vector<std::array<double, 4>> blobs; // x, y, radius, level
    for (int i = 0; i < 60; ++i)
        blobs.push_back({random() % 900 * 1.0, random() % 1200 * 1.0, 10.0 + random() % 120,
                         static_cast<double>(random() % 140)});
    for (uint32_t y = 0; y < 1200; ++y)
        for (uint32_t x = 0; x < 900; ++x) {
            double level = 150 + 80.0 * x / 900 - 40.0 * y / 1200;
            for (const auto &b : blobs)
                if (std::hypot(x - b[0], y - b[1]) < b[2])
                    level = b[3] + 0.3 * level;
            page.GetRow(y)[x] = static_cast<uint8_t>(std::clamp(level, 0.0, 255.0));
        }
}

void Blank(CxImage &page) {
    page.Create(900, 1200, 1, CXIMAGE_FORMAT_PNG);
    page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
}

struct NoTextCase {
    const char *name;
    void (*draw)(CxImage &);
};

class PageWithoutText : public testing::TestWithParam<NoTextCase> {};

TEST_P(PageWithoutText, IsLeftAsItWasAndSaysWhy) {
    CxImage page;
    GetParam().draw(page);
    const std::vector<uint8_t> before = Pixels(page);
    TurningFindings findings;
    ASSERT_TRUE(Turn(page, DeskewMode::On, RotateMode::Auto, findings));
    EXPECT_FALSE(findings.deskewed);
    EXPECT_EQ(findings.deskewNote, "no clear text lines");
    EXPECT_EQ(findings.quarterTurns, 0);
    EXPECT_EQ(findings.rotateNote, "orientation unclear");
    EXPECT_EQ(Pixels(page), before);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageWithoutText,
                         testing::Values(NoTextCase{"Picture", Picture},
                                         NoTextCase{"Blank", Blank}),
                         testsupport::CaseName());

class PageLeptonicaCannotTell : public testing::TestWithParam<int> {};

// The microfilmed newspaper page of the test data turned clockwise by `quarters` quarter
// turns; false (the test skipped) when the test data is not there.
bool NewspaperTurnedBy(int quarters, CxImage &scanned, CxImage &page) {
    const std::filesystem::path path =
        testsupport::TestDataPath("scans-photos/nnapi-newspaper_issue.png");
    if (!std::filesystem::exists(path))
        return false;
    EXPECT_TRUE(scanned.Load(path.string().c_str(), CXIMAGE_FORMAT_UNKNOWN))
        << scanned.GetLastError();
    static constexpr uint16_t kOrientationCodes[4] = {1, 6, 3, 8};
    page.Copy(scanned);
    page.SetOrientation(kOrientationCodes[quarters]);
    EXPECT_TRUE(imaging::ApplyOrientation(page));
    return true;
}

// A microfilmed newspaper page (small type in narrow columns, grey film edges): Leptonica
// finds too few ascenders and descenders to tell its orientation in any of the four
// positions; tesseract tells it, and the page comes back upright, as scanned.
TEST_P(PageLeptonicaCannotTell, StandsUprightByTesseract) {
    if (!cleaning::TesseractOrientationBuiltIn())
        GTEST_SKIP() << "built without tesseract";
    const int quarters = GetParam();
    CxImage scanned, page;
    if (!NewspaperTurnedBy(quarters, scanned, page))
        GTEST_SKIP() << "test data not present";
    TurningFindings findings;
    ASSERT_TRUE(Turn(page, DeskewMode::Off, RotateMode::Auto, findings));
    EXPECT_TRUE(findings.osdAsked) << "tesseract's osd data (tesseract-ocr-osd) is missing";
    EXPECT_TRUE(findings.rotateNote.empty()) << findings.rotateNote;
    EXPECT_EQ(findings.quarterTurns, (4 - quarters) % 4);
    EXPECT_GE(findings.osdConfidence, cleaning::kLeastOsdConfidence);
    EXPECT_EQ(page.GetWidth(), scanned.GetWidth());
    EXPECT_EQ(Pixels(page), Pixels(scanned));
}

// Without tesseract's data the same page is left exactly as it lies, and tesseract's
// complaint about its missing data does not reach standard error.
TEST(PageLeptonicaCannotTell, IsLeftAsItLiesWithoutTesseractsData) {
    CxImage scanned, page;
    if (!NewspaperTurnedBy(1, scanned, page))
        GTEST_SKIP() << "test data not present";
    const testsupport::TempDir empty;
    ASSERT_EQ(setenv("TESSDATA_PREFIX", empty.path().c_str(), 1), 0);
    const std::vector<uint8_t> before = Pixels(page);
    TurningFindings findings;
    testing::internal::CaptureStderr();
    const bool turned = Turn(page, DeskewMode::Off, RotateMode::Auto, findings);
    const std::string complaints = testing::internal::GetCapturedStderr();
    unsetenv("TESSDATA_PREFIX");
    ASSERT_TRUE(turned);
    EXPECT_FALSE(findings.osdAsked);
    EXPECT_EQ(findings.rotateNote, "orientation unclear");
    EXPECT_EQ(findings.quarterTurns, 0);
    EXPECT_EQ(Pixels(page), before);
    EXPECT_EQ(complaints, "");
}

INSTANTIATE_TEST_SUITE_P(Turns, PageLeptonicaCannotTell, testing::Values(0, 1, 2, 3));

TEST(TurningInThePipeline, IsReportedAndWrittenOnThePictureOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        CxImage page;
        TiltedPage(4, 1, page);
        cleaning::PipelineSettings settings;
        // The sheet's outline is drawn in blue too; this page is all sheet, so without it the
        // caption is the only blue.
        settings.sheet = false;
        if (asked)
            settings.turning.deskew = DeskewMode::On;
        CxImage result, picture;
        cleaning::PageStatistics statistics;
        cleaning::PageFindings findings;
        std::string error;
        ASSERT_TRUE(cleaning::RunPagePipeline(page, settings, 0, &picture, result, statistics,
                                              findings, error))
            << error;
        EXPECT_EQ(findings.turning.deskewAsked, asked);
        EXPECT_EQ(findings.turning.deskewed, asked);
        EXPECT_EQ(result.GetWidth(), static_cast<uint32_t>(testsupport::kTextPageWidth));
        EXPECT_EQ(std::fabs(testsupport::MeasuredSkew(result)) <= 0.1, asked);
        // The caption is the only blue in the picture (the rest is grey, black and red).
        bool blue = false;
        for (uint32_t y = 0; y < picture.GetHeight() && !blue; ++y)
            for (uint32_t x = 0; x < picture.GetWidth() && !blue; ++x) {
                const uint8_t *p = picture.GetRow(y) + 3 * x;
                blue = p[0] > p[2] + 60;
            }
        EXPECT_EQ(blue, asked);
    }
}

TEST(TurningInThePipeline, ColourKeptPageIsTheStraightenedOne) {
    CxImage page;
    TiltedPage(-6, 8, page);
    cleaning::PipelineSettings settings;
    settings.turning.deskew = DeskewMode::On;
    CxImage kept;
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    std::string error;
    ASSERT_TRUE(cleaning::RunColourKeptPipeline(page, settings, 0, nullptr, kept, nullptr,
                                                statistics, findings, error))
        << error;
    EXPECT_TRUE(findings.turning.deskewed);
    ASSERT_EQ(kept.GetBpp(), 8u);
    ASSERT_TRUE(cleaning::ReduceToOneBit(kept, {}, error)) << error;
    EXPECT_LE(std::fabs(testsupport::MeasuredSkew(kept)), 0.1);
}

} // namespace
