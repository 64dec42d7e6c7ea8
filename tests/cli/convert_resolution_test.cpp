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

} // namespace
