// `trimora info` and `trimora convert` over the third-party suites: every file a suite
// calls valid decodes, every file it calls invalid gives the decoder's text and status 1,
// and conversions keep the pixels.
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_data.h"
#include "tool_runner.h"
#include "ximage.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;

std::vector<fs::path> Files(const fs::path &folder, const std::string &extension) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct SuiteCase {
    const char *folder;
    const char *extension;
    bool (*invalid)(const std::string &name);
};

bool NoneInvalid(const std::string &) {
    return false;
}
bool AllInvalid(const std::string &) {
    return true;
}
bool PngSuiteInvalid(const std::string &name) {
    return name[0] == 'x';
}

void PrintTo(const SuiteCase &suite, std::ostream *out) {
    *out << suite.folder;
}

class InfoOverSuite : public testing::TestWithParam<SuiteCase> {};

TEST_P(InfoOverSuite, ValidFilesDecodeAndInvalidOnesExplainWhy) {
    fs::path folder = testsupport::TestDataPath(GetParam().folder);
    SKIP_IF_MISSING(folder);
    auto files = Files(folder, GetParam().extension);
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        auto run = RunTool({"info", file.string()});
        std::string name = file.filename().string();
        if (GetParam().invalid(name)) {
            EXPECT_EQ(run.status, 1) << name << ": " << run.output;
            // "trimora: PATH: TEXT" with a non-empty text
            EXPECT_GT(run.output.size(), file.string().size() + 12) << name;
        } else {
            EXPECT_EQ(run.status, 0) << name << ": " << run.output;
            EXPECT_NE(run.output.find(" x "), std::string::npos) << run.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Suites, InfoOverSuite,
                         testing::Values(SuiteCase{"pngsuite", ".png", PngSuiteInvalid},
                                         SuiteCase{"bmpsuite/g", ".bmp", NoneInvalid},
                                         SuiteCase{"bmpsuite/b", ".bmp", AllInvalid}));

TEST(InfoCommand, DescribesSizeDepthAndResolution) {
    fs::path feyn = testsupport::TestDataPath("scans-leptonica/feyn.tif");
    SKIP_IF_MISSING(feyn);
    auto run = RunTool({"info", feyn.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("TIFF"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 bit"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("300 x 300 dpi"), std::string::npos) << run.output;
}

TEST(InfoCommand, TextFileUnderAnUnknownExtension) {
    testsupport::TempDir dir;
    std::ofstream(dir / "notes.dat") << "just some words\n";
    auto run = RunTool({"info", (dir / "notes.dat").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Decode: Unknown or wrong format"), std::string::npos) << run.output;
}

// A device is never read: /dev/zero would be read for ever, growing until the system
// killed the program. A pipe is read to its end, as a shell's process substitution gives.
TEST(InfoCommand, RefusesDevicesAndReadsPipes) {
    testsupport::TempDir dir;
    fs::create_symlink("/dev/zero", dir / "endless.png");
    fs::create_symlink("/dev/null", dir / "silent.bmp");
    for (const char *name : {"endless.png", "silent.bmp"}) {
        auto run = RunTool({"info", (dir / name).string()});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
    }
    auto convert = RunTool({"convert", (dir / "endless.png").string(), (dir / "out.png").string()});
    EXPECT_EQ(convert.status, 1) << convert.output;
    EXPECT_FALSE(fs::exists(dir / "out.png"));

    const fs::path png = testsupport::TestDataPath("pngsuite/basn2c08.png");
    SKIP_IF_MISSING(png);
    const fs::path pipe = dir / "piped.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        const std::vector<uint8_t> bytes = testsupport::ReadBytes(png);
        int fd = open(pipe.c_str(), O_WRONLY); // waits for the reader
        if (fd >= 0) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            close(fd);
        }
    });
    auto run = RunTool({"info", pipe.string()});
    writer.join();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("32 x 32"), std::string::npos) << run.output;
}

class ConvertKeepsPixels : public testing::TestWithParam<const char *> {};

TEST_P(ConvertKeepsPixels, ToEachLosslessFormat) {
    fs::path source = testsupport::TestDataPath("pngsuite/basn2c08.png");
    SKIP_IF_MISSING(source);
    testsupport::TempDir dir;
    fs::path target = dir / (std::string("out.") + GetParam());
    auto run = RunTool({"convert", source.string(), target.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    CxImage original(source.c_str(), CXIMAGE_FORMAT_PNG);
    CxImage converted(target.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(converted.IsValid()) << converted.GetLastError();
    ASSERT_EQ(converted.GetWidth(), original.GetWidth());
    ASSERT_EQ(converted.GetHeight(), original.GetHeight());
    for (uint32_t y = 0; y < original.GetHeight(); ++y)
        for (uint32_t x = 0; x < original.GetWidth(); ++x) {
            RGBQUAD a = original.GetPixelColor(x, y);
            RGBQUAD b = converted.GetPixelColor(x, y);
            ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue)
                << GetParam() << " pixel " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertKeepsPixels, testing::Values("png", "tif", "bmp", "ppm"));

TEST(ConvertCommand, RefusesToReplaceWithoutOverwriteAndNeverWritesTheInput) {
    fs::path source = testsupport::TestDataPath("pngsuite/basn0g01.png");
    SKIP_IF_MISSING(source);
    testsupport::TempDir dir;
    fs::copy_file(source, dir / "in.png");
    std::ofstream(dir / "out.bmp") << "old";
    EXPECT_EQ(RunTool({"convert", (dir / "in.png").string(), (dir / "out.bmp").string()}).status,
              1);
    EXPECT_EQ(testsupport::ReadBytes(dir / "out.bmp").size(), 3u);
    auto self =
        RunTool({"convert", "--overwrite", (dir / "in.png").string(), (dir / "in.png").string()});
    EXPECT_EQ(self.status, 1) << self.output;
    EXPECT_EQ(testsupport::ReadBytes(dir / "in.png"), testsupport::ReadBytes(source));
    EXPECT_EQ(RunTool({"convert", (dir / "in.png").string(), (dir / "x.gif").string()}).status, 2);
}

} // namespace
