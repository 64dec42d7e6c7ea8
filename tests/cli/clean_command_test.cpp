// `trimora clean` end to end on small generated scans: outputs, page order, resolution,
// exit statuses, failures that do not stop the batch, overwriting rules, interrupts, and
// that the pixels are exactly the border library's.
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "image_writer.h"
#include "library_peeling.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tool_runner.h"
#include "ximage.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::TempDir;
using namespace testsupport::scans;

// With --peel-only the page is exactly the border library's result.
TEST(CleanCommand, CleansOnePageNextToTheInputAsTheLibraryDoes) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 300, 200, 7);
    SaveScan(scan, dir / "page.png");

    auto run = RunTool({"clean", "--peel-only", (dir / "page.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    fs::path output = dir / "page.clean.tif";
    ASSERT_TRUE(fs::exists(output)) << run.output;
    EXPECT_NE(run.output.find("page.clean.tif"), std::string::npos) << run.output;

    CxImage expected;
    std::string error;
    ASSERT_TRUE(cleaning::RemoveBordersWithLibrary(scan, expected, error)) << error;
    CxImage written;
    ASSERT_TRUE(written.Load(output.c_str(), CXIMAGE_FORMAT_TIF)) << written.GetLastError();
    ASSERT_EQ(written.GetBpp(), 1u);
    EXPECT_EQ(written.GetXDPI(), 300);
    EXPECT_EQ(written.GetYDPI(), 300);
    ASSERT_EQ(written.GetWidth(), 300u);
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 300; ++x) {
            RGBQUAD a = written.GetPixelColor(x, y);
            RGBQUAD b = expected.GetPixelColor(x, y);
            ASSERT_EQ(a.rgbRed, b.rgbRed) << "pixel " << x << "," << y;
        }
}

TEST(CleanCommand, MultiPageTiffKeepsPageCountAndOrder) {
    TempDir dir;
    SaveMultiPage(dir / "book.tif", 5);
    auto run = RunTool({"clean", "--peel-only", "-j", "2", (dir / "book.tif").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    fs::path output = dir / "book.clean.tif";
    CxImage first;
    ASSERT_TRUE(first.Load(output.c_str(), CXIMAGE_FORMAT_TIF)) << first.GetLastError();
    EXPECT_EQ(first.GetNumFrames(), 5u);
    for (uint32_t p = 0; p < 5; ++p) {
        CxImage source;
        MakeScan(source, 200, 160, p + 1);
        CxImage expected;
        std::string error;
        ASSERT_TRUE(cleaning::RemoveBordersWithLibrary(source, expected, error));
        TempDir scratch;
        SaveScan(expected, scratch / "e.png");
        EXPECT_EQ(PageBits(output, p), PageBits(scratch / "e.png", 0)) << "page " << p + 1;
    }
}

TEST(CleanCommand, OutputDoesNotDependOnTheNumberOfWorkers) {
    TempDir dir;
    fs::create_directories(dir / "in");
    SaveMultiPage(dir / "in" / "a.tif", 6);
    CxImage single;
    MakeScan(single, 180, 150, 99);
    SaveScan(single, dir / "in" / "b.png");
    ASSERT_EQ(
        RunTool({"clean", "-q", "-j", "1", "-o", (dir / "one").string(), (dir / "in").string()})
            .status,
        0);
    ASSERT_EQ(
        RunTool({"clean", "-q", "-j", "2", "-o", (dir / "two").string(), (dir / "in").string()})
            .status,
        0);
    for (const char *name : {"a.tif", "b.tif"})
        EXPECT_EQ(testsupport::ReadBytes(dir / "one" / name),
                  testsupport::ReadBytes(dir / "two" / name))
            << name;
}

TEST(CleanCommand, ACorruptFileFailsAloneAndIsNamed) {
    TempDir dir;
    fs::create_directories(dir / "in");
    CxImage scan;
    MakeScan(scan, 120, 100, 1);
    SaveScan(scan, dir / "in" / "good.png");
    std::ofstream(dir / "in" / "broken.tif") << "this is not a TIFF file at all";
    auto run = RunTool({"clean", "-o", (dir / "out").string(), (dir / "in").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("broken.tif"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir / "out" / "good.tif"));
    EXPECT_FALSE(fs::exists(dir / "out" / "broken.tif"));
}

TEST(CleanCommand, ExistingOutputsNeedOverwrite) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 120, 100, 1);
    SaveScan(scan, dir / "p.png");
    std::ofstream(dir / "p.clean.tif") << "keep me";
    auto run = RunTool({"clean", (dir / "p.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("--overwrite"), std::string::npos) << run.output;
    EXPECT_EQ(testsupport::ReadBytes(dir / "p.clean.tif").size(), 7u);
    ASSERT_EQ(RunTool({"clean", "--overwrite", (dir / "p.png").string()}).status, 0);
    CxImage replaced;
    EXPECT_TRUE(replaced.Load((dir / "p.clean.tif").c_str(), CXIMAGE_FORMAT_TIF));
}

// Output and picture folders inside the scanned folder: running the same command again
// redoes the same two files, and never takes its own results for inputs.
TEST(CleanCommand, ARepeatedRunDoesNotTakeItsResultsForInputs) {
    TempDir dir;
    fs::create_directory(dir / "scans");
    CxImage scan;
    for (unsigned seed : {1u, 2u}) {
        MakeScan(scan, 120, 100, seed);
        SaveScan(scan, dir / "scans" / ("p" + std::to_string(seed) + ".png"));
    }
    const std::vector<std::string> command = {"clean",
                                              "-o",
                                              (dir / "scans" / "out").string(),
                                              "--show-removed",
                                              (dir / "scans" / "check").string(),
                                              (dir / "scans").string()};
    ASSERT_EQ(RunTool(command).status, 0);
    std::vector<std::string> again = command;
    again.insert(again.begin() + 1, "--overwrite");
    auto run = RunTool(again);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("from 2 files"), std::string::npos) << run.output;
    size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(dir / "scans"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 6u); // two scans, two outputs, two pictures
}

TEST(CleanCommand, PngAndPbmGiveOneFilePerPage) {
    TempDir dir;
    SaveMultiPage(dir / "book.tif", 3);
    for (const char *format : {"png", "pbm"}) {
        auto run = RunTool({"clean", "-f", format, (dir / "book.tif").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        for (int page = 1; page <= 3; ++page) {
            fs::path output = dir / ("book.clean-p000" + std::to_string(page) + "." + format);
            EXPECT_TRUE(fs::exists(output)) << output;
        }
    }
}

TEST(CleanCommand, ListFromStandardInputAndDpiOverride) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 120, 100, 3);
    SaveScan(scan, dir / "s.png");
    auto run = RunTool({"clean", "--dpi", "200", "-"}, (dir / "s.png").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    CxImage written;
    ASSERT_TRUE(written.Load((dir / "s.clean.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_EQ(written.GetXDPI(), 200);
}

TEST(CleanCommand, ReportListsEveryPage) {
    TempDir dir;
    SaveMultiPage(dir / "book.tif", 2);
    auto run =
        RunTool({"clean", "--report", (dir / "r.json").string(), (dir / "book.tif").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dir / "r.json");
    std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("\"page\": 1"), std::string::npos) << report;
    EXPECT_NE(report.find("\"page\": 2"), std::string::npos) << report;
    // The left band is 20 to 26 pixels deep and the top band 25 rows: the blank band
    // left by the library covers at least that.
    EXPECT_NE(report.find("\"blank_band\": {\"top\": "), std::string::npos);
    EXPECT_NE(report.find("\"pixels_cleared\": "), std::string::npos);
}

TEST(CleanCommand, UsageErrorsExitWithTwo) {
    for (auto arguments : std::vector<std::vector<std::string>>{
             {"clean"}, {"clean", "--jobs", "x", "a.tif"}, {"frobnicate"}, {}}) {
        EXPECT_EQ(RunTool(arguments).status, 2) << testing::PrintToString(arguments);
    }
    auto help = RunTool({"clean", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Examples:"), std::string::npos);
}

TEST(CleanCommand, MissingInputIsReportedWithItsPath) {
    auto run = RunTool({"clean", "/no/such/scan.tif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("/no/such/scan.tif"), std::string::npos) << run.output;
}

TEST(CleanCommand, AnInterruptedRunLeavesNoPartialFile) {
    TempDir dir;
    SaveMultiPage(dir / "long.tif", 40, 1240, 1754);
    auto run =
        RunTool({"clean", "-j", "2", "-o", (dir / "out").string(), (dir / "long.tif").string()}, "",
                std::chrono::milliseconds(300));
    // Either the run was interrupted, leaving nothing, or it finished first: never a
    // half-written or temporary file.
    ASSERT_TRUE(run.status == 130 || run.status == 0) << run.output;
    std::vector<fs::path> left =
        fs::exists(dir / "out") ? FilesIn(dir / "out") : std::vector<fs::path>{};
    if (run.status == 130) {
        EXPECT_TRUE(left.empty()) << left.front();
    } else {
        ASSERT_EQ(left.size(), 1u);
        CxImage done;
        ASSERT_TRUE(done.Load(left.front().c_str(), CXIMAGE_FORMAT_TIF));
        EXPECT_EQ(done.GetNumFrames(), 40u);
    }
}

} // namespace
