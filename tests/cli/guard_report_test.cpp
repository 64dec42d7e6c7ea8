// A page that the content guard keeps from being emptied, or whose ink the black and white
// lost, is flagged where a person will see it: on the progress output, in the summary line
// and in the JSON report, which also carries per edge how far the bands reached and what
// each step removed.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "image_writer.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

void SavePage(const fs::path &path, bool darkAllOver) {
    CxImage page;
    ASSERT_NE(page.Create(240, 320, 1, CXIMAGE_FORMAT_PNG), nullptr);
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 240; ++x)
            page.SetPixelIndex(x, y, darkAllOver || x < 30 + y / 10 || y < 25 ? 0 : 1);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(page, path.string(), error)) << error;
}

std::string Read(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GuardReport, AFlaggedPageIsNamedOnTheOutputTheSummaryAndTheReport) {
    testsupport::TempDir dir;
    SavePage(dir / "dark.png", true);
    SavePage(dir / "band.png", false);
    auto run =
        testsupport::RunTool({"clean", "--report", (dir / "r.json").string(), "-o",
                              (dir / "out").string(), "--show-removed", (dir / "red").string(),
                              (dir / "dark.png").string(), (dir / "band.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("dark.png: flagged: bands would reach past 25 % of the page "
                              "(top, bottom, left, right); everything beyond was kept"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("band.png: flagged"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("; 1 page flagged"), std::string::npos) << run.output;

    const std::string report = Read(dir / "r.json");
    EXPECT_NE(report.find("\"flagged\": true, \"flagged_edges\": [\"top\", \"bottom\", \"left\", "
                          "\"right\"]"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\"flagged\": false, \"flagged_edges\": []"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\"removed\": {\"peeling\": "), std::string::npos) << report;
    EXPECT_NE(report.find("\"bands\": {\"top\": {\"peeled\": "), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(dir / "red" / "dark.removed.png"));
    EXPECT_TRUE(fs::exists(dir / "red" / "band.removed.png"));
}

// Grey strokes at 120 on paper at 190, over the whole page.
void SaveGreyText(const fs::path &path) {
    CxImage page;
    ASSERT_NE(page.Create(400, 500, 8, CXIMAGE_FORMAT_PNG), nullptr);
    page.SetGrayPalette();
    for (uint32_t y = 0; y < 500; ++y)
        for (uint32_t x = 0; x < 400; ++x)
            page.SetPixelIndex(x, y, y % 24 < 12 && x % 10 < 3 ? 120 : 190);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(page, path.string(), error)) << error;
}

// A level far below the print wipes it: the page is still written, and flagged for its ink;
// the default black and white keeps the text and is not.
TEST(GuardReport, APageThatLostItsInkIsFlagged) {
    testsupport::TempDir dir;
    SaveGreyText(dir / "text.png");
    struct Case {
        const char *threshold;
        bool flagged;
    };
    for (const Case &c : {Case{"adaptive", false}, Case{"60", true}}) {
        SCOPED_TRACE(c.threshold);
        auto run = testsupport::RunTool({"clean", "--overwrite", "--threshold", c.threshold,
                                         "--report", (dir / "r.json").string(), "-o",
                                         (dir / "out").string(), (dir / "text.png").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(dir / "out" / "text.tif"));
        const std::string report = Read(dir / "r.json");
        EXPECT_NE(report.find("\"reference_runs\": "), std::string::npos) << report;
        if (c.flagged) {
            EXPECT_NE(run.output.find("text.png: flagged: ink: the middle of the cleaned page "
                                      "keeps 0 % of the strokes"),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("; 1 page flagged"), std::string::npos) << run.output;
            EXPECT_NE(report.find("\"flagged\": true, \"flagged_edges\": [], \"flags\": "
                                  "[\"ink\"], \"ink_flagged\": true"),
                      std::string::npos)
                << report;
        } else {
            EXPECT_EQ(run.output.find("flagged"), std::string::npos) << run.output;
            EXPECT_NE(report.find("\"flags\": [], \"ink_flagged\": false"), std::string::npos)
                << report;
        }
    }
}

} // namespace
