// Where a run writes is decided before it starts: output-name collisions resolved by the
// naming rule or refused with every input named, and no output or report of the run ever
// an input of it, with or without --overwrite.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "case_name.h"
#include "output_naming.h"
#include "output_plan.h"
#include "test_data.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct PlanInput {
    const char *path;     // below the test folder
    const char *relative; // below the folder it was found in
};

struct PlanCase {
    const char *name;
    std::vector<const char *>
        existing; // files made first; "L:a=b" hard-links a to b, "S:a=b" symlinks
    std::vector<PlanInput> inputs;
    const char *outputDir;
    cli::OutputKind format;
    bool overwrite;
    const char *report;
    // Accepted: the output of each input, in order. Refused: empty.
    std::vector<const char *> outputs;
    // Refused: texts that the messages must hold (every colliding input, for example).
    std::vector<const char *> refusal;
    // --show-removed folder below the test folder, when set.
    const char *showRemoved = "";
};

void MakeExisting(const fs::path &root, const std::string &spec) {
    if (spec.rfind("L:", 0) == 0 || spec.rfind("S:", 0) == 0) {
        size_t equals = spec.find('=');
        fs::path link = root / spec.substr(2, equals - 2);
        fs::path target = root / spec.substr(equals + 1);
        fs::create_directories(link.parent_path());
        if (spec[0] == 'L')
            fs::create_hard_link(target, link);
        else
            fs::create_symlink(target, link);
        return;
    }
    fs::path file = root / spec;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

class OutputPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(OutputPlan, DecidesEveryOutputBeforeTheRun) {
    const PlanCase &c = GetParam();
    TempDir dir;
    for (const char *spec : c.existing)
        MakeExisting(dir.path(), spec);
    std::vector<cli::InputFile> files;
    for (const PlanInput &input : c.inputs)
        files.push_back({dir / input.path, input.relative});
    cli::CleanOptions options;
    options.format = c.format;
    options.overwrite = c.overwrite;
    if (c.outputDir[0])
        options.outputDir = (dir / c.outputDir).string();
    if (c.report[0])
        options.reportPath = (dir / c.report).string();
    if (c.showRemoved[0])
        options.pipeline.showRemovedDir = (dir / c.showRemoved).string();

    std::vector<std::string> messages = cli::PlanOutputs(files, options);
    std::string all;
    for (const auto &m : messages)
        all += m + "\n";
    if (c.refusal.empty()) {
        ASSERT_TRUE(messages.empty()) << all;
        ASSERT_EQ(files.size(), c.outputs.size());
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(cli::OutputPathFor(files[i], options)
                          .lexically_normal()
                          .lexically_relative(dir.path())
                          .string(),
                      c.outputs[i]);
        return;
    }
    ASSERT_FALSE(messages.empty());
    for (const char *text : c.refusal)
        EXPECT_NE(all.find(text), std::string::npos) << "missing '" << text << "' in\n" << all;
}

using K = cli::OutputKind;

INSTANTIATE_TEST_SUITE_P(
    Table, OutputPlan,
    testing::Values(
        PlanCase{"DifferentNamesAreLeftAlone",
                 {"a.tif", "b.png"},
                 {{"a.tif", "a.tif"}, {"b.png", "b.png"}},
                 "",
                 K::Tiff,
                 false,
                 "",
                 {"a.clean.tif", "b.clean.tif"},
                 {}},
        PlanCase{"SameStemInOneFolderKeepsTheExtensions",
                 {"page.jpg", "page.png"},
                 {{"page.jpg", "page.jpg"}, {"page.png", "page.png"}},
                 "",
                 K::Tiff,
                 false,
                 "",
                 {"page.jpg.clean.tif", "page.png.clean.tif"},
                 {}},
        PlanCase{"FilesFromTwoFoldersIntoOneOutputFolder",
                 {"a/page.jpg", "b/page.tif"},
                 {{"a/page.jpg", "page.jpg"}, {"b/page.tif", "page.tif"}},
                 "out",
                 K::Tiff,
                 false,
                 "",
                 {"out/page.jpg.tif", "out/page.tif.tif"},
                 {}},
        PlanCase{"ThreeInputsOneNameEvenWithOverwrite",
                 {"p.jpg", "p.png", "p.bmp"},
                 {{"p.jpg", "p.jpg"}, {"p.png", "p.png"}, {"p.bmp", "p.bmp"}},
                 "",
                 K::Png,
                 true,
                 "",
                 {"p.jpg.clean.png", "p.png.clean.png", "p.bmp.clean.png"},
                 {}},
        PlanCase{"TwoInputFoldersWithTheSameNameAreRefused",
                 {"x/scans/p.tif", "y/scans/p.tif"},
                 {{"x/scans/p.tif", "p.tif"}, {"y/scans/p.tif", "p.tif"}},
                 "out",
                 K::Tiff,
                 false,
                 "",
                 {},
                 {"x/scans/p.tif", "y/scans/p.tif", "out/p.tif.tif"}},
        PlanCase{"OutputFolderIsTheInputFolder",
                 {"page.jpg", "page.tif"},
                 {{"page.jpg", "page.jpg"}, {"page.tif", "page.tif"}},
                 ".",
                 K::Tiff,
                 true,
                 "",
                 {"page.jpg.tif", "page.tif.tif"},
                 {}},
        PlanCase{"OutputWouldReplaceItsOwnInputEvenWithOverwrite",
                 {"scan.tif"},
                 {{"scan.tif", "scan.tif"}},
                 ".",
                 K::Tiff,
                 true,
                 "",
                 {},
                 {"would replace", "an input of this run"}},
        PlanCase{"OutputIsAHardLinkOfAnotherInput",
                 {"in/a.png", "in/c.tif", "L:out/a.tif=in/c.tif"},
                 {{"in/a.png", "a.png"}, {"in/c.tif", "c.tif"}},
                 "out",
                 K::Tiff,
                 true,
                 "",
                 {},
                 {"in/c.tif, an input of this run"}},
        PlanCase{"OutputIsASymlinkToAnInput",
                 {"in/a.png", "in/c.tif", "S:out/a.tif=in/c.tif"},
                 {{"in/a.png", "a.png"}, {"in/c.tif", "c.tif"}},
                 "out",
                 K::Tiff,
                 true,
                 "",
                 {},
                 {"in/c.tif, an input of this run"}},
        PlanCase{"PageNamesMeetAnotherInputsName",
                 {"book.tif", "book-p0001.png"},
                 {{"book.tif", "book.tif"}, {"book-p0001.png", "book-p0001.png"}},
                 "out",
                 K::Png,
                 false,
                 "",
                 {"out/book.tif.png", "out/book-p0001.png.png"},
                 {}},
        PlanCase{"PageNamesAndInputResolvedByTheRule",
                 {"book.tif", "out/book-p0002.png"},
                 {{"book.tif", "book.tif"}, {"out/book-p0002.png", "book-p0002.png"}},
                 "out",
                 K::Png,
                 true,
                 "",
                 {"out/book.tif.png", "out/book-p0002.png.png"},
                 {}},
        PlanCase{"PageNamesWouldReplaceAnInput",
                 {"book.tif", "book.clean-p0002.png"},
                 {{"book.tif", "book.tif"}, {"book.clean-p0002.png", "book.clean-p0002.png"}},
                 "",
                 K::Png,
                 true,
                 "",
                 {},
                 {"book.clean-p0002.png, an input of this run"}},
        PlanCase{"ReportIsAnInput",
                 {"a.json.tif", "r.json"},
                 {{"r.json", "r.json"}},
                 "out",
                 K::Tiff,
                 true,
                 "r.json",
                 {},
                 {"the report", "an input of this run"}},
        PlanCase{"ReportNamedLikeAScan",
                 {"scan1.tif", "scan2.tif"},
                 {{"scan2.tif", "scan2.tif"}},
                 "",
                 K::Tiff,
                 true,
                 "scan1.tif",
                 {},
                 {"named like an image"}},
        PlanCase{"ExistingReportNeedsOverwrite",
                 {"a.tif", "r.json"},
                 {{"a.tif", "a.tif"}},
                 "",
                 K::Tiff,
                 false,
                 "r.json",
                 {},
                 {"exists (use --overwrite"}},
        PlanCase{"ExistingReportWithOverwrite",
                 {"a.tif", "r.json"},
                 {{"a.tif", "a.tif"}},
                 "",
                 K::Tiff,
                 true,
                 "r.json",
                 {"a.clean.tif"},
                 {}},
        PlanCase{"ReportFolderMissing",
                 {"a.tif"},
                 {{"a.tif", "a.tif"}},
                 "",
                 K::Tiff,
                 false,
                 "no/such/r.json",
                 {},
                 {"is not a folder"}},
        PlanCase{"ReportIsAFolder",
                 {"a.tif", "r.json/x"},
                 {{"a.tif", "a.tif"}},
                 "",
                 K::Tiff,
                 true,
                 "r.json",
                 {},
                 {"is a folder"}},
        PlanCase{"OutputFolderIsAFile",
                 {"a.tif", "out"},
                 {{"a.tif", "a.tif"}},
                 "out",
                 K::Tiff,
                 false,
                 "",
                 {},
                 {"is not a folder"}},
        PlanCase{"RemovedPictureWouldReplaceAnInput",
                 {"scan.tif", "scan.removed.png"},
                 {{"scan.tif", "scan.tif"}, {"scan.removed.png", "scan.removed.png"}},
                 "out",
                 K::Tiff,
                 true,
                 "",
                 {},
                 {"the picture of what was removed from", "scan.removed.png, an input of this run"},
                 "."},
        PlanCase{"RemovedPicturePageWouldReplaceAnInput",
                 {"book.tif", "book-p0002.removed.png"},
                 {{"book.tif", "book.tif"}, {"book-p0002.removed.png", "book-p0002.removed.png"}},
                 "out",
                 K::Tiff,
                 true,
                 "",
                 {},
                 {"book-p0002.removed.png, an input of this run"},
                 "."},
        PlanCase{"RemovedPicturesFollowTheNamingRule",
                 {"page.jpg", "page.png"},
                 {{"page.jpg", "page.jpg"}, {"page.png", "page.png"}},
                 "out",
                 K::Tiff,
                 false,
                 "",
                 {"out/page.jpg.tif", "out/page.png.tif"},
                 {},
                 "pictures"},
        PlanCase{"RemovedPicturesOfTwoFoldersCollide",
                 {"a/page.tif", "b/page.tif"},
                 {{"a/page.tif", "page.tif"}, {"b/page.tif", "page.tif"}},
                 "",
                 K::Tiff,
                 false,
                 "",
                 {},
                 {"--show-removed name collision", "a/page.tif", "b/page.tif"},
                 "pictures"},
        PlanCase{"AnOutputAndAnotherInputsPictureShareAName",
                 {"a.bmp", "a.removed.bmp"},
                 {{"a.bmp", "a.bmp"}, {"a.removed.bmp", "a.removed.bmp"}},
                 "d",
                 K::Png,
                 false,
                 "",
                 {"d/a.bmp.png", "d/a.removed.bmp.png"},
                 {},
                 "d"},
        PlanCase{"APagePictureMeetsAnotherInputsPicture",
                 {"x.tif", "x-p0001.bmp"},
                 {{"x.tif", "x.tif"}, {"x-p0001.bmp", "x-p0001.bmp"}},
                 "out",
                 K::Tiff,
                 false,
                 "",
                 {"out/x.tif.tif", "out/x-p0001.bmp.tif"},
                 {},
                 "pictures"},
        PlanCase{"AnOutputIsAlsoAMirroredFolder",
                 {"in/a.png", "in/a.tif/b.png"},
                 {{"in/a.png", "a.png"}, {"in/a.tif/b.png", "a.tif/b.png"}},
                 "out",
                 K::Tiff,
                 false,
                 "",
                 {},
                 {"in/a.tif/b.png needs a folder", "also the output name of", "in/a.png"}},
        PlanCase{"OutputFolderBelowAFile",
                 {"a.tif", "notes.txt"},
                 {{"a.tif", "a.tif"}},
                 "notes.txt/sub",
                 K::Tiff,
                 false,
                 "",
                 {},
                 {"notes.txt is a file, not a folder"}}),
    testsupport::CaseName());

} // namespace
