// What `trimora clean` writes over: never a device, FIFO or symbolic link (with or without
// --overwrite), never an existing picture without --overwrite, never one of its own
// outputs or pictures with another, and never a file that another program put under an
// output's name while the run was writing it.
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include "case_name.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EverythingIn;
using testsupport::ReadBytes;
using testsupport::ReportEntries;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::Text;
using namespace testsupport::scans;

enum class Special { CharacterDevice, Fifo, LinkToStandardOutput, LinkToFile };

// Makes `path` the special file; gives what it must still be after the run.
void MakeSpecial(const fs::path &path, Special kind) {
    fs::create_directories(path.parent_path());
    switch (kind) {
    case Special::CharacterDevice: // the same device as /dev/null
        ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << path;
        break;
    case Special::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        break;
    case Special::LinkToStandardOutput:
        fs::create_symlink("/proc/self/fd/1", path);
        break;
    case Special::LinkToFile:
        std::ofstream(path.string() + ".kept") << "kept";
        fs::create_symlink(path.filename().string() + ".kept", path);
        break;
    }
}

bool StillSpecial(const fs::path &path, Special kind) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    switch (kind) {
    case Special::CharacterDevice:
        return S_ISCHR(info.st_mode);
    case Special::Fifo:
        return S_ISFIFO(info.st_mode);
    case Special::LinkToStandardOutput:
    case Special::LinkToFile:
        return S_ISLNK(info.st_mode);
    }
    return false;
}

struct SpecialCase {
    const char *name;
    Special kind;
    const char *where; // "report", "output" or "picture"
};

class SpecialTarget : public testing::TestWithParam<SpecialCase> {};

// Refused before the run, with --overwrite, and the special file is left as it was.
TEST_P(SpecialTarget, IsNeverReplaced) {
    const SpecialCase &c = GetParam();
    TempDir dir;
    SaveOneScan(dir / "in" / "a.png");
    const std::string where = c.where;
    fs::path target = where == "report"   ? dir / "r.json"
                      : where == "output" ? dir / "out" / "a.tif"
                                          : dir / "pics" / "a.removed.png";
    MakeSpecial(target, c.kind);
    auto run = RunTool({"clean", "--overwrite", "-o", (dir / "out").string(), "--report",
                        (dir / "r.json").string(), "--show-removed", (dir / "pics").string(),
                        (dir / "in").string()});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(target.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
    EXPECT_TRUE(StillSpecial(target, c.kind)) << target;
    EXPECT_FALSE(fs::exists(dir / "out" / "a.tif") && where != "output");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialTarget,
    testing::Values(
        SpecialCase{"ReportIsADevice", Special::CharacterDevice, "report"},
        SpecialCase{"ReportIsAFifo", Special::Fifo, "report"},
        SpecialCase{"ReportLinksToStandardOutput", Special::LinkToStandardOutput, "report"},
        SpecialCase{"ReportLinksToAFile", Special::LinkToFile, "report"},
        SpecialCase{"OutputIsADevice", Special::CharacterDevice, "output"},
        SpecialCase{"OutputIsAFifo", Special::Fifo, "output"},
        SpecialCase{"OutputLinksToAFile", Special::LinkToFile, "output"},
        SpecialCase{"PictureIsAFifo", Special::Fifo, "picture"},
        SpecialCase{"PictureLinksToStandardOutput", Special::LinkToStandardOutput, "picture"}),
    testsupport::CaseName());

// Pictures follow the rules of every other output.
struct PictureCase {
    const char *name;
    std::vector<const char *> inputs; // below in/; "book.tif" has two pages
    std::vector<const char *> arguments;
    // Files expected below pics/ (and out/ when -o is given) afterwards, pictures and
    // outputs alike, each holding a different page.
    std::vector<const char *> expected;
};

class PictureNames : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureNames, NoPictureReplacesAnotherFile) {
    const PictureCase &c = GetParam();
    TempDir dir;
    unsigned seed = 100; // other marks than the multi-page file's pages
    fs::create_directories(dir / "in");
    for (const char *input : c.inputs) {
        if (std::string(input) == "book.tif")
            SaveMultiPage(dir / "in" / input, 2);
        else
            SaveOneScan(dir / "in" / input, seed++);
    }
    std::vector<std::string> arguments = {"clean", "-j", "2"};
    for (const char *argument : c.arguments)
        arguments.push_back(std::string(argument).find('/') == 0 ? (dir.path().string() + argument)
                                                                 : std::string(argument));
    arguments.push_back((dir / "in").string());
    auto run = RunTool(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    std::set<std::vector<uint8_t>> contents;
    for (const char *name : c.expected) {
        ASSERT_TRUE(fs::exists(dir / name)) << name << "\n" << run.output;
        contents.insert(ReadBytes(dir / name));
    }
    EXPECT_EQ(contents.size(), c.expected.size()) << "two names hold the same file";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureNames,
    testing::Values(PictureCase{"PagesOfOneInputAndAnotherInputsPicture",
                                {"book.tif", "book-p0001.bmp"},
                                {"--show-removed", "/pics"},
                                {"pics/book.tif-p0001.removed.png",
                                 "pics/book.tif-p0002.removed.png",
                                 "pics/book-p0001.bmp.removed.png"}},
                    PictureCase{"AnOutputAndAPictureInOneFolder",
                                {"a.bmp", "a.removed.bmp"},
                                {"-f", "png", "-o", "/d", "--show-removed", "/d"},
                                {"d/a.bmp.png", "d/a.removed.bmp.png", "d/a.bmp.removed.png",
                                 "d/a.removed.bmp.removed.png"}},
                    PictureCase{"TiffOutputsBesideTheirPictures",
                                {"a.png", "a.removed.png"},
                                {"-o", "/d", "--show-removed", "/d", "-f", "png"},
                                {"d/a.png.png", "d/a.removed.png.png", "d/a.png.removed.png",
                                 "d/a.removed.png.removed.png"}}),
    testsupport::CaseName());

TEST(PictureNames, AnExistingPictureNeedsOverwrite) {
    TempDir dir;
    SaveOneScan(dir / "in" / "page.png");
    fs::create_directories(dir / "pics");
    std::ofstream(dir / "pics" / "page.removed.png") << "the user's own file";
    const std::vector<uint8_t> before = ReadBytes(dir / "pics" / "page.removed.png");
    auto run = RunTool({"clean", "-o", (dir / "out").string(), "--show-removed",
                        (dir / "pics").string(), (dir / "in").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("--overwrite"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(dir / "pics" / "page.removed.png"), before);

    run = RunTool({"clean", "--overwrite", "-o", (dir / "out").string(), "--show-removed",
                   (dir / "pics").string(), (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadBytes(dir / "pics" / "page.removed.png"), before);
}

// Another program takes an output's name (or the report's) while the run writes the file:
// its file stays, the run says so, and the report claims nothing it did not write.
struct RaceCase {
    const char *name;
    const char *format;
    const char *taken; // below out/, or "report"
};

class NameTakenMeanwhile : public testing::TestWithParam<RaceCase> {};

TEST_P(NameTakenMeanwhile, TheOtherFileIsKept) {
    const RaceCase &c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "in");
    SaveMultiPage(dir / "in" / "long.tif", 30, 1240, 1754);
    const bool report = std::string(c.taken) == "report";
    const fs::path taken = report ? dir / "r.json" : dir / "out" / c.taken;
    bool done = false;
    // Once the run has begun writing that very file (its hidden temporary file is there),
    // the name is taken as a second run would take it.
    auto takeName = [&] {
        bool writing = false;
        for (const fs::path &file : EverythingIn(dir / "out"))
            writing =
                writing || file.filename().string().rfind("." + taken.filename().string(), 0) == 0;
        if (!done && (writing || (report && !EverythingIn(dir / "out").empty()))) {
            std::ofstream(taken.string() + ".part") << "another run's file";
            fs::rename(taken.string() + ".part", taken);
            done = true;
        }
        return done;
    };
    auto run = RunTool({"clean", "-j", "1", "-f", c.format, "-o", (dir / "out").string(),
                        "--report", (dir / "r.json").string(), (dir / "in").string()},
                       "", std::chrono::milliseconds(0), 0, takeName);
    ASSERT_TRUE(done) << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("appeared"), std::string::npos) << run.output;
    std::ifstream in(taken);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "another run's file");
    if (!report) {
        auto entries = ReportEntries(dir / "r.json");
        QJsonObject entry = entries[(dir / "in" / "long.tif").string()];
        EXPECT_EQ(Text(entry["outcome"]), "failed");
        EXPECT_TRUE(entry["outputs"].toArray().isEmpty());
        for (const fs::path &file : EverythingIn(dir / "out"))
            EXPECT_EQ(file, taken) << "left behind: " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NameTakenMeanwhile,
                         testing::Values(RaceCase{"MultiPageTiff", "tiff", "long.tif"},
                                         RaceCase{"LastPngPage", "png", "long-p0030.png"},
                                         RaceCase{"Report", "tiff", "report"}),
                         testsupport::CaseName());

} // namespace
