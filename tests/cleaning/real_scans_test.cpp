// The batch tool's page steps on real scans (Leptonica's test images): the dark surround
// goes, and what is printed on the page stays, also where it reaches the band or the
// picture's edge. Counted on the page as binarised, inside regions read off the pictures.
#include <gtest/gtest.h>

#include "case_name.h"
#include "page_pipeline.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using cleaning::PageFindings;
using cleaning::PipelineSettings;
using cleaning::RunPagePipeline;

struct Region {
    uint32_t left, top, right, bottom; // right and bottom excluded
};

bool Dark(const CxImage &image, uint32_t x, uint32_t y) {
    RGBQUAD c = image.GetPixelColor(x, y);
    return c.rgbRed + c.rgbGreen + c.rgbBlue < 383;
}

struct Counts {
    uint64_t dark = 0; // on the binarised page
    uint64_t kept = 0; // of those, in the result
};

Counts Count(const CxImage &page, const CxImage &result, Region r) {
    Counts counts;
    for (uint32_t y = r.top; y < r.bottom; ++y)
        for (uint32_t x = r.left; x < r.right; ++x)
            if (Dark(page, x, y)) {
                ++counts.dark;
                counts.kept += Dark(result, x, y);
            }
    return counts;
}

struct RealScan {
    const char *name;
    const char *file;
    Region content;     // printed matter that must stay
    double keptAtLeast; // share of its dark pixels
    Region surround;    // dark surround that must go
    double leftAtMost;  // share of its dark pixels
};

void PrintTo(const RealScan &scan, std::ostream *out) {
    *out << scan.name;
}

const RealScan kScans[] = {
    // A book on a dark cloth: the box printed round the left page's text stands close to
    // the dark book edge and the thumb at its lower corner.
    {"BoxedPageKeepsItsBox",
     "scans-leptonica/boxedpage.jpg",
     {44, 18, 296, 455},
     0.995,
     {0, 476, 412, 486},
     0.05},
    // An engraving that runs on past the picture's right edge: the peeling takes the
    // columns it fills there as if they were a band; they are the engraving's and come back.
    // The local black and white draws its mid-grey hatching lighter, so the picture's thin
    // frame line, 5 pixels from the edge inside the library's first 15 columns, is a larger
    // share of what is dark there; it is lost with those columns.
    {"EngravingReachingTheEdgeIsKept",
     "scans-leptonica/cavalerie.11.jpg",
     {700, 150, 825, 1100},
     0.88,
     {0, 0, 825, 3},
     0.05},
    // An open book photographed on black: the text of both pages stays, the black goes.
    {"BookOnBlackKeepsItsText",
     "scans-leptonica/binding-example.45.jpg",
     {110, 90, 330, 380},
     0.995,
     {0, 440, 722, 482},
     0.02},
};

class RealScans : public testing::TestWithParam<RealScan> {};

TEST_P(RealScans, KeepThePageAndLoseTheSurround) {
    const RealScan &scan = GetParam();
    const auto path = testsupport::TestDataPath(scan.file);
    SKIP_IF_MISSING(path);
    CxImage page;
    ASSERT_TRUE(page.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << page.GetLastError();
    CxImage result;
    cleaning::PageStatistics statistics;
    PageFindings findings;
    std::string error;
    ASSERT_TRUE(
        RunPagePipeline(page, PipelineSettings{}, 0, {}, result, statistics, findings, error))
        << error;
    ASSERT_EQ(page.GetBpp(), 1u);

    const Counts content = Count(page, result, scan.content);
    ASSERT_GT(content.dark, 1000u);
    EXPECT_GE(static_cast<double>(content.kept), scan.keptAtLeast * content.dark)
        << content.kept << " of " << content.dark << " kept";
    const Counts surround = Count(page, result, scan.surround);
    ASSERT_GT(surround.dark, 0.5 * (scan.surround.right - scan.surround.left) *
                                 (scan.surround.bottom - scan.surround.top))
        << "the surround is dark in the binarised page";
    EXPECT_LE(static_cast<double>(surround.kept), scan.leftAtMost * surround.dark)
        << surround.kept << " of " << surround.dark << " left";
    EXPECT_FALSE(findings.guardFlagged);
}

INSTANTIATE_TEST_SUITE_P(Cleaning, RealScans, testing::ValuesIn(kScans), testsupport::CaseName());

// Surrounds as bright as the sheet, or nearly: what is dark there is print on another page
// or a line where the paper bends, not a dark band.
const RealScan kBrightSurrounds[] = {
    // A strip of the facing page beyond the gutter's shallow shadow, cut by the scan's
    // right edge.
    {"FacingPageBeyondTheGutterGoes",
     "scans-leptonica/boxedpage.jpg",
     {44, 18, 296, 455},
     0.995,
     {305, 30, 412, 460},
     0.05},
    // The next page, turned, below the dark line where the two pages meet. The margins
    // take specks and lone hatching from the engraving's own pixels.
    {"NextPageBelowThePlateGoes",
     "scans-leptonica/lyra.036.jpg",
     {36, 45, 726, 590},
     0.98,
     {0, 620, 772, 713},
     0.05},
    // The shading where the page bends down to the binding, a narrow strip along the
    // scan's left edge that the black and white draws as a dark line: the sheet is nearly
    // the whole scan, but not all of it.
    {"LineWhereThePageBendsGoes",
     "scans-leptonica/cat.035.jpg",
     {79, 144, 932, 1942},
     0.98,
     {0, 0, 50, 420},
     0.05},
};

class BrightSurrounds : public testing::TestWithParam<RealScan> {};

TEST_P(BrightSurrounds, KeepThePageAndLoseTheSurround) {
    const RealScan &scan = GetParam();
    const auto path = testsupport::TestDataPath(scan.file);
    SKIP_IF_MISSING(path);
    CxImage page;
    ASSERT_TRUE(page.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << page.GetLastError();
    CxImage result;
    cleaning::PageStatistics statistics;
    PageFindings findings;
    std::string error;
    ASSERT_TRUE(
        RunPagePipeline(page, PipelineSettings{}, 0, {}, result, statistics, findings, error))
        << error;
    ASSERT_EQ(page.GetBpp(), 1u);

    const Counts content = Count(page, result, scan.content);
    ASSERT_GT(content.dark, 1000u);
    EXPECT_GE(static_cast<double>(content.kept), scan.keptAtLeast * content.dark)
        << content.kept << " of " << content.dark << " kept";
    const Counts surround = Count(page, result, scan.surround);
    ASSERT_GT(surround.dark, 500u) << "the surround holds print";
    EXPECT_LE(static_cast<double>(surround.kept), scan.leftAtMost * surround.dark)
        << surround.kept << " of " << surround.dark << " left";
    EXPECT_FALSE(findings.sheetFlagged);
}

INSTANTIATE_TEST_SUITE_P(Cleaning, BrightSurrounds, testing::ValuesIn(kBrightSurrounds),
                         testsupport::CaseName());

} // namespace
