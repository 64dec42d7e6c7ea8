// Runs that cannot work stop before any page is cleaned, with exit status 2 and the real
// reason: an output or picture folder below a plain file, an output that would also have
// to be a mirrored folder. Names that can work do: a long input name, and a symbolic
// link loop named as input fails with the system's reason.
#include <filesystem>
#include <fstream>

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

struct RefusalCase {
    const char *name;
    std::vector<const char *> images;    // made below the test folder
    std::vector<const char *> files;     // plain text files made below the test folder
    std::vector<const char *> arguments; // "@X" is the test folder's X
    const char *reason;                  // a text the message holds
};

class RefusedUpFront : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedUpFront, ExitsWithTwoAndWritesNothing) {
    const RefusalCase &c = GetParam();
    TempDir dir;
    unsigned seed = 1;
    for (const char *image : c.images)
        SaveOneScan(dir / image, seed++);
    for (const char *file : c.files)
        std::ofstream(dir / file) << "notes";
    std::vector<std::string> arguments = {"clean"};
    for (const char *argument : c.arguments)
        arguments.push_back(argument[0] == '@' ? (dir / (argument + 1)).string() : argument);
    const std::vector<fs::path> before = FilesIn(dir.path());
    auto run = RunTool(arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("cleaned"), std::string::npos) << run.output;
    EXPECT_EQ(FilesIn(dir.path()), before) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedUpFront,
                         testing::Values(RefusalCase{"OutputFolderBelowAFile",
                                                     {"in/a.png", "in/b.png"},
                                                     {"notes.txt"},
                                                     {"-o", "@notes.txt/sub", "@in"},
                                                     "notes.txt is a file, not a folder"},
                                         RefusalCase{"PictureFolderBelowAFile",
                                                     {"in/a.png"},
                                                     {"notes.txt"},
                                                     {"-o", "@out", "--show-removed",
                                                      "@notes.txt/pics", "@in"},
                                                     "notes.txt is a file, not a folder"},
                                         RefusalCase{"OutputFileIsAlsoAMirroredFolder",
                                                     {"in/a.png", "in/a.tif/b.png"},
                                                     {},
                                                     {"-o", "@out", "@in"},
                                                     "in/a.png"},
                                         RefusalCase{"OutputFileIsAlsoAMirroredFolderOfPngPages",
                                                     {"in/scan.bmp", "in/scan.png/c.bmp"},
                                                     {},
                                                     {"-f", "png", "-o", "@out", "@in"},
                                                     "also the output name of"}),
                         testsupport::CaseName());

TEST(InputNames, ALongNameIsCleaned) {
    TempDir dir;
    const std::string stem(236, 'n');
    SaveOneScan(dir / (stem + ".png"));
    auto run = RunTool({"clean", (dir / (stem + ".png")).string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / (stem + ".clean.tif"))) << run.output;
}

TEST(InputNames, ASymbolicLinkLoopGivesTheSystemsReason) {
    TempDir dir;
    fs::create_symlink("loop-b.png", dir / "loop-a.png");
    fs::create_symlink("loop-a.png", dir / "loop-b.png");
    auto run = RunTool({"clean", (dir / "loop-a.png").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Too many levels of symbolic links"), std::string::npos)
        << run.output;
}

} // namespace
