// Which pages a file has for the batch tool: every page of a multi-page TIFF, the first
// image of anything else (an animated GIF's frames are not pages of a scan); `convert
// --page` refuses a page the file does not have instead of writing another one.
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
using testsupport::TestDataPath;
using namespace testsupport::scans;

const fs::path kAnimation = TestDataPath("pillow/gif/dispose_none.gif"); // five frames

TEST(PagesToClean, AnAnimatedGifGivesItsFirstImage) {
    SKIP_IF_MISSING(kAnimation);
    TempDir dir;
    auto run = RunTool({"clean", "-f", "png", "-o", (dir / "out").string(), kAnimation.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FilesIn(dir / "out"), std::vector<fs::path>{dir / "out" / "dispose_none.png"})
        << run.output;
    EXPECT_NE(run.output.find("(1 page)"), std::string::npos) << run.output;
}

TEST(PagesToClean, EveryPageOfAMultiPageTiff) {
    TempDir dir;
    SaveMultiPage(dir / "book.tif", 3);
    auto run =
        RunTool({"clean", "-f", "png", "-o", (dir / "out").string(), (dir / "book.tif").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FilesIn(dir / "out").size(), 3u) << run.output;
}

struct PageCase {
    const char *name;
    const char *input; // "scan.png" (made here) or a file of the test data
    const char *page;
    int status;
    const char *says = ""; // a text the message holds, when refused
};

class ConvertPage : public testing::TestWithParam<PageCase> {};

TEST_P(ConvertPage, WritesOnlyAPageTheFileHas) {
    const PageCase &c = GetParam();
    TempDir dir;
    fs::path input = TestDataPath(c.input);
    if (std::string(c.input) != "scan.png")
        SKIP_IF_MISSING(input);
    if (std::string(c.input) == "scan.png") {
        CxImage scan;
        MakeScan(scan, 200, 160, 1);
        input = dir / "scan.png";
        SaveScan(scan, input);
    }
    auto run = RunTool({"convert", "--page", c.page, input.string(), (dir / "out.png").string()});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(fs::exists(dir / "out.png"), c.status == 0) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertPage,
    testing::Values(PageCase{"FirstPageOfAPng", "scan.png", "1", 0},
                    PageCase{"SecondPageOfAPng", "scan.png", "2", 1, "there is no page 2"},
                    PageCase{"LastFrameOfAGif", "pillow/gif/dispose_none.gif", "5", 0},
                    PageCase{"PastTheLastFrameOfAGif", "pillow/gif/dispose_none.gif", "6", 1}),
    testsupport::CaseName());

} // namespace
