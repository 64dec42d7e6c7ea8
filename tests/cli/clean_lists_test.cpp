// How `trimora clean` reads what it is given and says what it did: NUL-separated lists
// with -0 (and a NUL in a line-separated list refused), only its own earlier outputs
// skipped in folder scans and each one listed, a progress reader that goes away never
// ending the run, and an interrupted run listing each page once, as it really ended.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "case_name.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EverythingIn;
using testsupport::ReportEntries;
using testsupport::ReportObject;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::Text;
using namespace testsupport::scans;

struct ListCase {
    const char *name;
    bool nullOption; // -0 given
    char between;    // what separates and ends the names on standard input
    int status;
    bool written; // both files cleaned under their own names
};

class ListOnStandardInput : public testing::TestWithParam<ListCase> {};

TEST_P(ListOnStandardInput, NamesAreNeverMixedUp) {
    const ListCase &c = GetParam();
    TempDir dir;
    SaveOneScan(dir / "first.png", 1);
    SaveOneScan(dir / "second page.png", 2);
    const std::string list =
        (dir / "first.png").string() + c.between + (dir / "second page.png").string() + c.between;
    std::vector<std::string> arguments = {"clean", "-o", (dir / "out").string()};
    if (c.nullOption)
        arguments.push_back("-0");
    arguments.push_back("-");
    auto run = RunTool(arguments, list);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.written) {
        EXPECT_EQ(PageBits(dir / "out" / "first.tif", 0).size(), 200u * 160u);
        EXPECT_TRUE(fs::exists(dir / "out" / "second page.tif")) << run.output;
    } else {
        EXPECT_FALSE(fs::exists(dir / "out")) << run.output;
        EXPECT_NE(run.output.find("-0"), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ListOnStandardInput,
                         testing::Values(ListCase{"NulSeparatedWithNullOption", true, '\0', 0,
                                                  true},
                                         ListCase{"NulInALineIsRefused", false, '\0', 2, false},
                                         ListCase{"NewlineSeparated", false, '\n', 0, true}),
                         testsupport::CaseName());

// Folder scans without -o leave out what this tool wrote there before, and only that;
// each file left out is named in the summary and the report.
TEST(OwnOutputs, OnlyTheToolsOwnNamesAreSkippedAndEachIsListed) {
    TempDir dir;
    const std::vector<std::string> skipped = {"a.clean.tif", "b.clean.png", "c.clean-p0002.pbm",
                                              "d.jpg.clean.tif"};
    const std::vector<std::string> taken = {"e.clean.jpg", "f.clean.bmp", "g.clean-notes.png",
                                            "h.cleaner.tif", "i.clean-p12.png"};
    unsigned seed = 1;
    for (const auto &name : skipped)
        SaveOneScan(dir / "in" / name, seed++);
    for (const auto &name : taken)
        SaveOneScan(dir / "in" / name, seed++);
    auto run = RunTool({"clean", "--report", (dir / "r.json").string(), (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    auto entries = ReportEntries(dir / "r.json");
    std::set<std::string> listed;
    for (const auto &item : ReportObject(dir / "r.json")["skipped"].toArray())
        listed.insert(Text(item.toObject()["input"]));
    for (const auto &name : skipped) {
        const std::string path = (dir / "in" / name).string();
        EXPECT_EQ(entries.count(path), 0u) << name;
        EXPECT_EQ(listed.count(path), 1u) << name;
        EXPECT_NE(run.output.find("skipped " + path), std::string::npos) << run.output;
    }
    for (const auto &name : taken)
        EXPECT_EQ(Text(entries[(dir / "in" / name).string()]["outcome"]), "cleaned") << name;
    EXPECT_NE(run.output.find("4 files skipped"), std::string::npos) << run.output;
}

// Runs the tool with its standard output and error on a pipe whose reader reads one line
// and goes away, as `trimora clean ... 2>&1 | head -1` does.
int RunIntoShortReader(const std::vector<std::string> &arguments) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> copies = arguments;
        std::vector<char *> argv;
        std::string program = TRIMORA_CLI;
        argv.push_back(program.data());
        for (auto &argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ProgressReader, GoingAwayNeverEndsTheRun) {
    TempDir dir;
    for (unsigned i = 0; i < 6; ++i)
        SaveOneScan(dir / "in" / ("p" + std::to_string(i) + ".png"), i + 1);
    int status = RunIntoShortReader({"clean", "-j", "2", "-o", (dir / "out").string(), "--report",
                                     (dir / "r.json").string(), (dir / "in").string()});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FilesIn(dir / "out").size(), 6u);
    auto entries = ReportEntries(dir / "r.json");
    EXPECT_EQ(entries.size(), 6u);
}

struct StopCase {
    const char *name;
    const char *format;
};

class StoppedRun : public testing::TestWithParam<StopCase> {};

// Stopped while the first output is being written: nothing was written, so no page is
// listed as cleaned, none twice, and the summary says no page was cleaned.
TEST_P(StoppedRun, ListsEachPageOnceAsItEnded) {
    TempDir dir;
    fs::create_directories(dir / "in");
    SaveMultiPage(dir / "in" / "long.tif", 30, 1240, 1754);
    auto run = RunTool({"clean", "-j", "2", "-f", GetParam().format, "-o", (dir / "out").string(),
                        "--report", (dir / "r.json").string(), (dir / "in").string()},
                       "", std::chrono::milliseconds(0), SIGINT,
                       [&] { return !EverythingIn(dir / "out").empty(); });
    if (run.status == 0)
        GTEST_SKIP() << "the run ended before the signal";
    ASSERT_EQ(run.status, 130) << run.output;
    ASSERT_TRUE(FilesIn(dir / "out").empty());
    QJsonObject entry = ReportEntries(dir / "r.json")[(dir / "in" / "long.tif").string()];
    std::set<int> pages;
    for (const auto &page : entry["pages"].toArray()) {
        EXPECT_TRUE(pages.insert(page.toObject()["page"].toInt()).second)
            << "page " << page.toObject()["page"].toInt() << " listed twice";
        EXPECT_FALSE(page.toObject()["ok"].toBool()) << page.toObject()["page"].toInt();
    }
    EXPECT_NE(run.output.find("interrupted: 0 pages cleaned"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedRun,
                         testing::Values(StopCase{"Tiff", "tiff"}, StopCase{"Png", "png"}),
                         testsupport::CaseName());

// A file reached twice is cleaned once, named as found through the outermost folder
// that reaches it, whatever the order of the inputs; every input named is in the report.
struct OrderCase {
    const char *name;
    std::vector<const char *> inputs; // below the test folder
};

class ArgumentOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ArgumentOrder, DoesNotChangeTheResult) {
    const OrderCase &c = GetParam();
    TempDir dir;
    SaveOneScan(dir / "in" / "a.png", 1);
    SaveOneScan(dir / "in" / "sub" / "a.png", 2);
    SaveOneScan(dir / "in" / "sub" / "b.png", 3);
    std::vector<std::vector<std::string>> orders = {{}, {}};
    for (const char *input : c.inputs)
        orders[0].push_back((dir / input).string());
    orders[1].assign(orders[0].rbegin(), orders[0].rend());
    std::vector<std::vector<fs::path>> results;
    for (size_t o = 0; o < orders.size(); ++o) {
        const fs::path out = dir / ("out" + std::to_string(o));
        const fs::path report = dir / ("r" + std::to_string(o) + ".json");
        std::vector<std::string> arguments = {"clean", "-o", out.string(), "--report",
                                              report.string()};
        arguments.insert(arguments.end(), orders[o].begin(), orders[o].end());
        auto run = RunTool(arguments);
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<fs::path> written;
        for (const fs::path &file : FilesIn(out))
            written.push_back(file.lexically_relative(out));
        results.push_back(written);
        std::vector<std::string> named;
        for (const auto &item : ReportObject(report)["named_inputs"].toArray())
            named.push_back(Text(item.toObject()["input"]));
        EXPECT_EQ(named, orders[o]);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], (std::vector<fs::path>{"a.tif", "sub/a.tif", "sub/b.tif"}));
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentOrder,
                         testing::Values(OrderCase{"FolderAndItsSubfolder", {"in", "in/sub"}},
                                         OrderCase{"FolderAndAFileInIt", {"in", "in/sub/a.png"}},
                                         OrderCase{"FolderNamedTwice", {"in", "in"}},
                                         OrderCase{"FolderSubfolderAndFile",
                                                   {"in/sub/b.png", "in", "in/sub"}}),
                         testsupport::CaseName());

// Re-running --overwrite over a document that has another number of pages now: the page
// files of the earlier run that this run did not write are left, and named.
struct RerunCase {
    const char *name;
    int before;
    int after;
    std::vector<const char *> stale; // below out/
};

class ShorterRerun : public testing::TestWithParam<RerunCase> {};

TEST_P(ShorterRerun, NamesThePageFilesItDidNotWrite) {
    const RerunCase &c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "in");
    auto save = [&](int pages) {
        if (pages == 1)
            SaveOneScan(dir / "in" / "doc.tif", 7);
        else
            SaveMultiPage(dir / "in" / "doc.tif", pages);
    };
    const std::vector<std::string> arguments = {"clean",
                                                "--overwrite",
                                                "-f",
                                                "png",
                                                "-o",
                                                (dir / "out").string(),
                                                "--report",
                                                (dir / "r.json").string(),
                                                (dir / "in").string()};
    save(c.before);
    ASSERT_EQ(RunTool(arguments).status, 0);
    save(c.after);
    auto run = RunTool(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("earlier run"), std::string::npos) << run.output;
    QJsonObject entry = ReportEntries(dir / "r.json")[(dir / "in" / "doc.tif").string()];
    std::vector<std::string> listed;
    for (const auto &stale : entry["stale_outputs"].toArray())
        listed.push_back(Text(stale));
    std::vector<std::string> expected;
    for (const char *name : c.stale) {
        expected.push_back((dir / "out" / name).string());
        EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(entry["outputs"].toArray().size(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShorterRerun,
    testing::Values(RerunCase{"FiveThenThree", 5, 3, {"doc-p0004.png", "doc-p0005.png"}},
                    RerunCase{"TwoThenOne", 2, 1, {"doc-p0001.png", "doc-p0002.png"}},
                    RerunCase{"OneThenTwo", 1, 2, {"doc.png"}}),
    testsupport::CaseName());

} // namespace
