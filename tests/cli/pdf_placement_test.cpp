// PDF outputs are placed as every other output of `trimora clean`: written whole to a hidden
// file in the target's folder, then given their name. A disc that fills up while a PDF is
// written (a real tmpfs, or a file size limit) fails the file with the system's reason and
// leaves nothing under the output's name (with --overwrite, the older output as it was);
// two runs that write the same PDF name at once never replace each other's file, and each
// report claims only what its run wrote.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "shell.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EverythingIn;
using testsupport::ReadText;
using testsupport::ReportEntries;
using testsupport::RunTool;
using testsupport::Text;

int Shell(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A 1-bit page with a band and dense specks: its Group 4 data runs to well over 64 KB, so
// that a small disc fills up while it is written.
void SaveSpeckledScan(const fs::path &path, uint32_t width, uint32_t height, unsigned seed) {
    CxImage page;
    testsupport::scans::MakeScan(page, width, height, seed);
    std::mt19937 random(seed);
    for (uint32_t y = 40; y < height - 40; ++y)
        for (uint32_t x = 40; x < width - 40; ++x)
            if (random() % 3 == 0)
                page.SetPixelIndex(x, y, 1);
    testsupport::scans::SaveScan(page, path);
}

// A scanned PDF made by img2pdf from `pages` speckled Group 4 scans.
void SaveScannedPdf(const fs::path &path, int pages, uint32_t size) {
    fs::create_directories(path.parent_path());
    std::string command = "img2pdf -o '" + path.string() + "'";
    for (int p = 0; p < pages; ++p) {
        const fs::path scan = path.parent_path() / ("scan" + std::to_string(p) + ".tif");
        SaveSpeckledScan(scan, size, size, static_cast<unsigned>(p + 1));
        command += " '" + scan.string() + "'";
    }
    ASSERT_EQ(Shell(command), 0) << command;
    for (int p = 0; p < pages; ++p)
        fs::remove(path.parent_path() / ("scan" + std::to_string(p) + ".tif"));
}

// A tmpfs of `bytes` mounted on `folder` for the test's lifetime; needs root.
class SmallDisc {
  public:
    SmallDisc(const fs::path &folder, size_t bytes) : folder_(folder) {
        fs::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                           options.c_str()) == 0;
    }
    ~SmallDisc() {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path folder_;
    bool mounted_ = false;
};

// The test process's (and so its children's) file size limit, for one run.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    struct rlimit saved_ = {};
    void (*oldHandler_)(int) = nullptr;
};

enum class Way { FullDisc, FileSizeLimit };

struct FullCase {
    std::string name;
    bool pdfInput; // a scanned PDF rewritten, or an image made into a new PDF (-f pdf)
    Way way;
    bool overwrite; // an older output is there, and --overwrite given
};

class OutputThatDoesNotFit : public testing::TestWithParam<FullCase> {};

TEST_P(OutputThatDoesNotFit, FailsWithTheReasonAndLeavesNothingUnderItsName) {
    const FullCase &c = GetParam();
    testsupport::TempDir dir;
    fs::path input;
    if (c.pdfInput) {
        input = dir / "in" / "book.pdf";
        SaveScannedPdf(input, 2, 1000);
    } else {
        input = dir / "in" / "book.tif";
        fs::create_directories(input.parent_path());
        SaveSpeckledScan(input, 1000, 1000, 1);
    }
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::optional<SmallDisc> disc;
    if (c.way == Way::FullDisc && !disc.emplace(out, 64 * 1024).mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const fs::path target = out / "book.pdf";
    const std::string older = "%PDF-1.4 an older good output\n";
    if (c.overwrite)
        std::ofstream(target, std::ios::binary) << older;

    std::vector<std::string> arguments = {
        "clean", "-f", "pdf", "--report", (dir / "r.json").string(), "-o", out.string()};
    if (c.overwrite)
        arguments.push_back("--overwrite");
    arguments.push_back(input.string());
    testsupport::ToolRun run;
    if (c.way == Way::FileSizeLimit) {
        FileSizeLimit limit(64 * 1024);
        run = RunTool(arguments);
    } else {
        run = RunTool(arguments);
    }

    EXPECT_EQ(run.status, 1) << run.output;
    const std::string reason =
        c.way == Way::FullDisc ? "No space left on device" : "File too large";
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(target.string()), std::string::npos) << run.output;
    // Writing the document failed, not one of its pages: no page is blamed.
    EXPECT_EQ(run.output.find("page 1:"), std::string::npos) << run.output;
    // Nothing under the output's name but what was there, and no hidden file left.
    if (c.overwrite) {
        EXPECT_TRUE(ReadText(target) == older) << "the older output was replaced";
        EXPECT_EQ(EverythingIn(out), std::vector<fs::path>{target});
    } else {
        EXPECT_TRUE(EverythingIn(out).empty());
    }
    auto entries = ReportEntries(dir / "r.json");
    EXPECT_EQ(Text(entries[input.string()]["outcome"]), "failed");
    EXPECT_TRUE(entries[input.string()]["outputs"].toArray().isEmpty());
}

std::vector<FullCase> FullCases() {
    std::vector<FullCase> cases;
    for (bool pdfInput : {true, false})
        for (Way way : {Way::FullDisc, Way::FileSizeLimit})
            for (bool overwrite : {false, true})
                cases.push_back({std::string(pdfInput ? "Document" : "NewPdf") +
                                     (way == Way::FullDisc ? "OnAFullDisc" : "OverTheSizeLimit") +
                                     (overwrite ? "KeepsTheOlderOutput" : ""),
                                 pdfInput, way, overwrite});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OutputThatDoesNotFit, testing::ValuesIn(FullCases()),
                         testsupport::CaseName());

int PageCount(const fs::path &pdf) {
    std::FILE *pipe = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char line[512];
    int pages = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::sscanf(line, "Pages: %d", &pages) == 1)
            break;
    pclose(pipe);
    return pages;
}

// Two runs started together, each cleaning its own book.pdf into the same output folder:
// whichever places its file first keeps it; the other fails (the name was taken before it
// began, or while it wrote) and leaves no file, and neither report claims the other's.
TEST(TwoRunsAtOnce, OneKeepsTheNameAndTheOtherFailsCleanly) {
    testsupport::TempDir dir;
    const int pages[2] = {2, 3};
    for (int i = 0; i < 2; ++i)
        SaveScannedPdf(dir / ("in" + std::to_string(i)) / "book.pdf", pages[i], 600);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path out = dir / ("out" + std::to_string(round));
        std::future<testsupport::ToolRun> runs[2];
        for (int i = 0; i < 2; ++i)
            runs[i] = std::async(std::launch::async, [&, i] {
                return RunTool(
                    {"clean", "-j", "1", "-o", out.string(), "--report",
                     (dir / ("r" + std::to_string(round) + std::to_string(i) + ".json")).string(),
                     (dir / ("in" + std::to_string(i)) / "book.pdf").string()});
            });
        testsupport::ToolRun results[2] = {runs[0].get(), runs[1].get()};
        ASSERT_EQ((results[0].status == 0) + (results[1].status == 0), 1)
            << results[0].output << results[1].output;
        const int winner = results[0].status == 0 ? 0 : 1;
        const int loser = 1 - winner;
        EXPECT_EQ(results[loser].status, 1) << results[loser].output;
        const fs::path target = out / "book.pdf";
        EXPECT_EQ(EverythingIn(out), std::vector<fs::path>{target});
        EXPECT_EQ(PageCount(target), pages[winner]);
        for (int i = 0; i < 2; ++i) {
            const std::string input = (dir / ("in" + std::to_string(i)) / "book.pdf").string();
            auto entries =
                ReportEntries(dir / ("r" + std::to_string(round) + std::to_string(i) + ".json"));
            const QJsonArray outputs = entries[input]["outputs"].toArray();
            if (i == winner) {
                EXPECT_EQ(Text(entries[input]["outcome"]), "cleaned");
                ASSERT_EQ(outputs.size(), 1);
                EXPECT_EQ(Text(outputs[0]), target.string());
            } else {
                EXPECT_EQ(Text(entries[input]["outcome"]), "failed");
                EXPECT_TRUE(outputs.isEmpty());
            }
        }
    }
}

} // namespace
