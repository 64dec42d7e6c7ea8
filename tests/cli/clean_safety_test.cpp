// `trimora clean` never loses a file and never hides a failure: a multi-page TIFF cut
// short fails, a file's outputs appear all together or not at all, every input named is
// in the report with its outcome, INT, TERM and HUP end the run alike with the
// conventional status, and a run over a folder that mixes every hazard leaves every input
// as it was.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "case_name.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tiff_surgery.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EverythingIn;
using testsupport::ReadBytes;
using testsupport::ReportEntries;
using testsupport::RunTool;
using testsupport::TempDir;
using namespace testsupport::scans;
using namespace testsupport::tiffsurgery;

struct DamageCase {
    const char *name;
    const char *format;
    bool cut; // cut short before page 3; otherwise page 3's pixels are broken
};

class DamagedMultiPageTiff : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedMultiPageTiff, FailsAndLeavesNoOutputAtAll) {
    const DamageCase &c = GetParam();
    TempDir dir;
    fs::path book = dir / "book.tif";
    SaveMultiPage(book, 5);
    if (c.cut)
        CutBeforePage(book, 2);
    else
        BreakPixelsOfPage(book, 2);
    auto run = RunTool({"clean", "-j", "2", "-f", c.format, "-o", (dir / "out").string(),
                        "--report", (dir / "r.json").string(), book.string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(book.string()), std::string::npos) << run.output;
    if (c.cut) {
        EXPECT_NE(run.output.find("breaks off after page 2"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(EverythingIn(dir / "out").empty()) << EverythingIn(dir / "out").front();
    QJsonObject entry = ReportEntries(dir / "r.json")[book.string()];
    EXPECT_EQ(entry["outcome"].toString().toStdString(), "failed");
    EXPECT_TRUE(entry["outputs"].toArray().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedMultiPageTiff,
                         testing::Values(DamageCase{"CutTiffOut", "tiff", true},
                                         DamageCase{"CutPngOut", "png", true},
                                         DamageCase{"CutPbmOut", "pbm", true},
                                         DamageCase{"BrokenPageTiffOut", "tiff", false},
                                         DamageCase{"BrokenPagePngOut", "png", false},
                                         DamageCase{"BrokenPagePbmOut", "pbm", false}),
                         testsupport::CaseName());

TEST(CleanSafety, InfoSaysWhenTheListOfPagesBreaksOff) {
    TempDir dir;
    SaveMultiPage(dir / "book.tif", 5);
    CutBeforePage(dir / "book.tif", 2);
    auto run = RunTool({"info", (dir / "book.tif").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("only 2 pages readable"), std::string::npos) << run.output;
}

// However the last page's directory is cut, `info` and `clean` count the same pages: all
// four and cleaned, or fewer and the file fails in both.
struct CutCase {
    const char *name;
    DirectoryCut where;
};

class CutLastPage : public testing::TestWithParam<CutCase> {};

TEST_P(CutLastPage, InfoAndCleanAgree) {
    TempDir dir;
    const fs::path book = dir / "book.tif";
    SaveMultiPage(book, 4);
    CutLastDirectory(book, GetParam().where);
    auto info = RunTool({"info", book.string()});
    auto clean = RunTool({"clean", "-o", (dir / "out").string(), book.string()});
    EXPECT_EQ(info.status, clean.status) << info.output << clean.output;
    if (info.output.find("only 3 pages readable") != std::string::npos) {
        EXPECT_NE(clean.output.find("breaks off after page 3"), std::string::npos) << clean.output;
        EXPECT_FALSE(fs::exists(dir / "out" / "book.tif"));
    } else {
        ASSERT_NE(info.output.find("4 pages"), std::string::npos) << info.output;
        ASSERT_EQ(clean.status, 0) << clean.output;
        EXPECT_EQ(PageBits(dir / "out" / "book.tif", 3).size(), 200u * 160u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CutLastPage,
                         testing::Values(CutCase{"AtItsStart", DirectoryCut::AtItsStart},
                                         CutCase{"InItsEntries", DirectoryCut::InItsEntries},
                                         CutCase{"InItsLink", DirectoryCut::InItsLink},
                                         CutCase{"InItsValues", DirectoryCut::InItsValues},
                                         CutCase{"SizeLost", DirectoryCut::SizeLost}),
                         testsupport::CaseName());

TEST(CleanSafety, EveryInputNamedIsInTheReport) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 1);
    SaveScan(scan, dir / "good.png");
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "empty" / "notes.txt") << "no images here";
    ASSERT_EQ(mkfifo((dir / "fifo.tif").c_str(), 0600), 0);
    std::vector<std::string> inputs = {(dir / "good.png").string(), (dir / "missing.tif").string(),
                                       (dir / "empty").string(), (dir / "fifo.tif").string()};
    std::vector<std::string> arguments = {"clean",   "--report", (dir / "r.json").string(),
                                          inputs[0], inputs[1],  inputs[2]};
    // One on the command line, one through standard input.
    arguments.push_back("-");
    auto run = RunTool(arguments, inputs[3] + "\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("FIFO"), std::string::npos) << run.output;
    auto entries = ReportEntries(dir / "r.json");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[inputs[0]]["outcome"].toString().toStdString(), "cleaned");
    for (size_t i = 1; i < inputs.size(); ++i) {
        EXPECT_EQ(entries[inputs[i]]["outcome"].toString().toStdString(), "failed") << inputs[i];
        EXPECT_FALSE(entries[inputs[i]]["error"].toString().isEmpty()) << inputs[i];
    }
}

struct SignalCase {
    const char *name;
    int signalNumber;
    int status;
    const char *format;
};

class InterruptedRun : public testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedRun, LeavesNothingHalfDoneAndExitsWithTheSignalsStatus) {
    const SignalCase &c = GetParam();
    TempDir dir;
    SaveMultiPage(dir / "long.tif", 40, 1240, 1754);
    CxImage scan;
    MakeScan(scan, 200, 160, 3);
    SaveScan(scan, dir / "later.png");
    auto run = RunTool({"clean", "-j", "1", "-f", c.format, "-o", (dir / "out").string(),
                        "--report", (dir / "r.json").string(), (dir / "long.tif").string(),
                        (dir / "later.png").string()},
                       "", std::chrono::milliseconds(0), c.signalNumber,
                       [&] { return !EverythingIn(dir / "out").empty(); });
    // The signal comes once the first output is being written (a hidden temporary file),
    // unless the run finishes first: never a partial or hidden file either way.
    ASSERT_TRUE(run.status == c.status || run.status == 0) << run.status << run.output;
    std::vector<fs::path> left = EverythingIn(dir / "out");
    if (run.status == 0) {
        EXPECT_EQ(left.size(), std::string(c.format) == "tiff" ? 2u : 41u);
        return;
    }
    EXPECT_TRUE(left.empty()) << left.front();
    auto entries = ReportEntries(dir / "r.json");
    EXPECT_EQ(entries[(dir / "later.png").string()]["outcome"].toString().toStdString(),
              "not started");
    EXPECT_NE(run.output.find("1 not started"), std::string::npos) << run.status << run.output;
}

// A second signal ends the run at once, without a report; the hidden file being written
// goes with it all the same.
TEST(InterruptedTwice, LeavesNoHiddenFile) {
    TempDir dir;
    SaveMultiPage(dir / "long.tif", 40, 1240, 1754);
    auto writing = [&] {
        for (const fs::path &file : EverythingIn(dir / "out")) {
            std::error_code ec;
            if (fs::file_size(file, ec) > 0)
                return true; // past its creation, so it is on record
        }
        return false;
    };
    auto run =
        RunTool({"clean", "-j", "1", "-o", (dir / "out").string(), (dir / "long.tif").string()}, "",
                std::chrono::milliseconds(0), SIGINT, writing, SIGTERM);
    ASSERT_TRUE(run.status == 130 || run.status == 143 || run.status == 0)
        << run.status << run.output;
    std::vector<fs::path> left = EverythingIn(dir / "out");
    if (run.status == 0)
        EXPECT_EQ(left.size(), 1u);
    else
        EXPECT_TRUE(left.empty()) << left.front();
}

INSTANTIATE_TEST_SUITE_P(Table, InterruptedRun,
                         testing::Values(SignalCase{"IntTiff", SIGINT, 130, "tiff"},
                                         SignalCase{"TermTiff", SIGTERM, 143, "tiff"},
                                         SignalCase{"HupTiff", SIGHUP, 129, "tiff"},
                                         SignalCase{"IntPng", SIGINT, 130, "png"},
                                         SignalCase{"HupPbm", SIGHUP, 129, "pbm"}),
                         testsupport::CaseName());

TEST(CleanSafety, CollidingOutputsAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 5);
    fs::create_directories(dir / "x" / "scans");
    fs::create_directories(dir / "y" / "scans");
    SaveScan(scan, dir / "x" / "scans" / "p.tif");
    SaveScan(scan, dir / "y" / "scans" / "p.tif");
    for (const char *jobs : {"1", "2"}) {
        auto run = RunTool({"clean", "-j", jobs, "-o", (dir / "out").string(),
                            (dir / "x" / "scans").string(), (dir / "y" / "scans").string()});
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find((dir / "x" / "scans" / "p.tif").string()), std::string::npos);
        EXPECT_NE(run.output.find((dir / "y" / "scans" / "p.tif").string()), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

TEST(CleanSafety, AReportNamedLikeTheFirstScanIsRefused) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 6);
    SaveScan(scan, dir / "scan1.tif");
    SaveScan(scan, dir / "scan2.tif");
    std::vector<uint8_t> before = ReadBytes(dir / "scan1.tif");
    for (bool overwrite : {false, true}) {
        std::vector<std::string> arguments = {"clean", "--report", (dir / "scan1.tif").string(),
                                              (dir / "scan2.tif").string()};
        if (overwrite)
            arguments.insert(arguments.begin() + 1, "--overwrite");
        auto run = RunTool(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(ReadBytes(dir / "scan1.tif"), before);
        EXPECT_FALSE(fs::exists(dir / "scan2.clean.tif"));
    }
}

// Everything at once: same stems, same names in two folders, a cut multi-page TIFF, a
// FIFO, a name that is not UTF-8, a transparent picture, an output folder inside the
// input folder. No input changes, every failure is reported, every other file cleaned.
TEST(CleanSafety, AMixedFolderLosesNoFileAndReportsEveryFailure) {
    TempDir dir;
    fs::path in = dir / "in";
    CxImage scan;
    MakeScan(scan, 200, 160, 9);
    fs::create_directories(in / "a");
    fs::create_directories(in / "b");
    SaveScan(scan, in / "page.png");
    SaveScan(scan, in / "page.bmp");
    SaveScan(scan, in / "a" / "x.tif");
    SaveScan(scan, in / "b" / "x.tif");
    SaveScan(scan, in / "caf\xe9.png");
    CxImage clear;
    MakeScan(clear, 200, 160, 10);
    ASSERT_TRUE(clear.AlphaCreate());
    clear.AlphaGetRow(80)[100] = 0;
    SaveScan(clear, in / "clear.png");
    SaveMultiPage(in / "cut.tif", 4);
    CutBeforePage(in / "cut.tif", 1);
    ASSERT_EQ(mkfifo((in / "pipe.tif").c_str(), 0600), 0);
    std::map<fs::path, std::vector<uint8_t>> before;
    for (const auto &file : EverythingIn(in))
        if (fs::is_regular_file(file))
            before[file] = ReadBytes(file);

    auto run = RunTool({"clean", "-j", "2", "--overwrite", "-o", (in / "out").string(), "--report",
                        (dir / "r.json").string(), in.string(), (in / "pipe.tif").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    for (const auto &[file, bytes] : before)
        EXPECT_EQ(ReadBytes(file), bytes) << file;
    for (const char *output :
         {"page.png.tif", "page.bmp.tif", "a/x.tif", "b/x.tif", "caf\xe9.tif", "clear.tif"})
        EXPECT_TRUE(fs::exists(in / "out" / output)) << output << "\n" << run.output;
    EXPECT_FALSE(fs::exists(in / "out" / "cut.tif"));
    auto entries = ReportEntries(dir / "r.json");
    EXPECT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[(in / "cut.tif").string()]["outcome"].toString().toStdString(), "failed");
    EXPECT_EQ(entries[(in / "pipe.tif").string()]["outcome"].toString().toStdString(), "failed");
}

} // namespace
