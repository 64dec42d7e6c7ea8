// `trimora convert` states a resolution in its output only when its input stated one:
// every output format, BMP included, says "resolution unknown" for an input without one,
// and keeps a stated one.
#include <filesystem>

#include <gtest/gtest.h>

#include "case_name.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::TempDir;
using namespace testsupport::scans;

struct ResolutionCase {
    const char *name;
    const char *extension;
    bool stated;
};

class ConvertResolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(ConvertResolution, StatesOnlyWhatTheInputStated) {
    const ResolutionCase &c = GetParam();
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 1);
    if (!c.stated)
        scan.SetResolutionUnknown();
    SaveScan(scan, dir / "in.png");
    const fs::path output = dir / (std::string("out.") + c.extension);
    auto run = RunTool({"convert", (dir / "in.png").string(), output.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    auto info = RunTool({"info", output.string()});
    EXPECT_NE(info.output.find(c.stated ? "300 x 300 dpi" : "resolution unknown"),
              std::string::npos)
        << info.output;
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertResolution,
                         testing::Values(ResolutionCase{"BmpNone", "bmp", false},
                                         ResolutionCase{"BmpStated", "bmp", true},
                                         ResolutionCase{"TiffNone", "tif", false},
                                         ResolutionCase{"PngNone", "png", false},
                                         ResolutionCase{"JpegNone", "jpg", false}),
                         testsupport::CaseName());

// Resolutions that are not whole dots per inch are carried exactly where the output can
// hold them: a TIFF states any value, a PNG whole pixels per metre (80 px/cm is 8000 px/m,
// 203.2 dpi). Cleaning carries them as converting does.
struct ExactCase {
    const char *name;
    double dpi;
    const char *from;
    const char *to;
    bool clean; // through `clean` rather than `convert`
    const char *stated;
};

class ExactResolution : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactResolution, IsKeptWhereTheFormatHoldsIt) {
    const ExactCase &c = GetParam();
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 1);
    scan.SetExactResolution(c.dpi, c.dpi);
    const fs::path input = dir / (std::string("in.") + c.from);
    SaveScan(scan, input);
    fs::path output = dir / (std::string("out.") + c.to);
    if (c.clean) {
        ASSERT_EQ(RunTool({"clean", "-f", c.to, "-o", (dir / "o").string(), input.string()}).status,
                  0);
        output = dir / "o" / (std::string("in.") + c.to);
    } else {
        ASSERT_EQ(RunTool({"convert", input.string(), output.string()}).status, 0);
    }
    auto info = RunTool({"info", output.string()});
    EXPECT_NE(info.output.find(c.stated), std::string::npos) << info.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExactResolution,
    testing::Values(
        ExactCase{"HalfDpiTiffToTiff", 72.5, "tif", "tif", false, "72.5 x 72.5 dpi"},
        ExactCase{"PerCentimetreTiffToPng", 203.2, "tif", "png", false, "203.2 x 203.2 dpi"},
        ExactCase{"PerCentimetrePngCleaned", 203.2, "png", "tif", true, "203.2 x 203.2 dpi"},
        ExactCase{"HalfDpiTiffCleaned", 72.5, "tif", "tif", true, "72.5 x 72.5 dpi"}),
    testsupport::CaseName());

} // namespace
