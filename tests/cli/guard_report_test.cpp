// A page that the content guard keeps from being emptied is flagged where a person will
// see it: on the progress output, in the summary line and in the JSON report, which also
// carries per edge how far the bands reached and what each step removed.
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

} // namespace
