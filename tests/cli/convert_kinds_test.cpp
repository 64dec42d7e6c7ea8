// `trimora convert` writes the Netpbm kind its output's extension names (.pbm P4, .pgm
// P5, .ppm P6), reducing the picture as needed, and names the pixel cap when a picture is
// over it.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "case_name.h"
#include "image_writer.h"
#include "test_data.h"
#include "tool_runner.h"
#include "ximage.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::RunTool;
using testsupport::TempDir;

// 24-bit: a grey ramp left to right, one pure red and one pure blue column.
void MakeColour(CxImage &image) {
    ASSERT_NE(image.Create(64, 8, 24, CXIMAGE_FORMAT_PNG), nullptr);
    for (uint32_t y = 0; y < 8; ++y) {
        uint8_t *row = image.GetRow(y);
        for (uint32_t x = 0; x < 64; ++x) {
            uint8_t level = static_cast<uint8_t>(x * 4);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = level;
        }
        row[3 * 10 + 2] = 255, row[3 * 10 + 1] = row[3 * 10] = 0; // red
        row[3 * 20] = 255, row[3 * 20 + 1] = row[3 * 20 + 2] = 0; // blue
    }
}

struct KindCase {
    const char *name;
    int inputBpp; // 24 or 1
    const char *extension;
    const char *magic;
};

class ConvertKind : public testing::TestWithParam<KindCase> {};

TEST_P(ConvertKind, FollowsTheExtension) {
    const KindCase &c = GetParam();
    TempDir dir;
    CxImage source;
    MakeColour(source);
    if (c.inputBpp == 1) {
        ASSERT_TRUE(source.DecreaseBpp(1, false));
    }
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(source, (dir / "in.png").string(), error)) << error;
    fs::path output = dir / (std::string("out.") + c.extension);
    auto run = RunTool({"convert", (dir / "in.png").string(), output.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> bytes = ReadBytes(output);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.magic);

    // Read back, every pixel is what the kind allows of the source.
    CxImage back;
    ASSERT_TRUE(back.Load(output.c_str(), CXIMAGE_FORMAT_PNM)) << back.GetLastError();
    CxImage reduced;
    ASSERT_TRUE(reduced.Copy(source));
    if (std::string(c.magic) == "P4") {
        ASSERT_TRUE(reduced.DecreaseBpp(1, false));
    }
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            RGBQUAD got = back.GetPixelColor(x, y);
            RGBQUAD want = reduced.GetPixelColor(x, y);
            if (std::string(c.magic) == "P5") {
                EXPECT_EQ(got.rgbRed, got.rgbBlue);
                continue; // grey levels are the luma, checked below
            }
            ASSERT_EQ(got.rgbRed, want.rgbRed) << x << "," << y;
            ASSERT_EQ(got.rgbGreen, want.rgbGreen) << x << "," << y;
            ASSERT_EQ(got.rgbBlue, want.rgbBlue) << x << "," << y;
        }
    if (std::string(c.magic) == "P5" && c.inputBpp == 24) {
        EXPECT_EQ(back.GetPixelColor(40, 0).rgbRed, 160); // a grey stays itself
        EXPECT_EQ(back.GetPixelColor(10, 0).rgbRed, 76);  // pure red: luma 0.299
        EXPECT_EQ(back.GetPixelColor(20, 0).rgbRed, 29);  // pure blue: luma 0.114
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertKind,
                         testing::Values(KindCase{"ColourToPbm", 24, "pbm", "P4"},
                                         KindCase{"ColourToPgm", 24, "pgm", "P5"},
                                         KindCase{"ColourToPpm", 24, "ppm", "P6"},
                                         KindCase{"BitmapToPpm", 1, "ppm", "P6"},
                                         KindCase{"BitmapToPgm", 1, "pgm", "P5"},
                                         KindCase{"BitmapToPbm", 1, "pbm", "P4"},
                                         KindCase{"ColourToPnmKeepsColour", 24, "pnm", "P6"},
                                         KindCase{"BitmapToPnmKeepsBits", 1, "pnm", "P4"}),
                         testsupport::CaseName());

// A PNG header that claims 30000 × 30000 pixels, with no picture behind it.
TEST(ConvertMessages, ThePixelCapIsNamedWithTheSize) {
    TempDir dir;
    // Signature, IHDR (30000 × 30000, 1 bit grey), a tiny IDAT, IEND.
    const uint8_t png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                           0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x75, 0x30, 0x00, 0x00, 0x75, 0x30,
                           0x01, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x5C, 0xC5, 0x17, 0x00, 0x00, 0x00,
                           0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x80, 0x01, 0x00,
                           0x00, 0x0A, 0x00, 0x01, 0x7F, 0x80, 0x74, 0x5E, 0x00, 0x00, 0x00, 0x00,
                           0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    std::ofstream(dir / "big.png", std::ios::binary)
        .write(reinterpret_cast<const char *>(png), sizeof png);
    for (const char *command : {"info", "clean"}) {
        auto run = RunTool({command, (dir / "big.png").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("image is 30000 \u00d7 30000: over the 600-megapixel limit"),
                  std::string::npos)
            << command << ": " << run.output;
    }
}

TEST(ConvertMessages, WriteFailuresCarryTheSystemsReason) {
    TempDir dir;
    CxImage source;
    MakeColour(source);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(source, (dir / "in.png").string(), error)) << error;
    fs::create_directories(dir / "folder.png");
    struct Case {
        fs::path output;
        const char *reason;
    };
    for (const Case &c : {Case{dir / "folder.png", "folder"},
                          Case{dir / "no" / "such" / "out.png", "No such file or directory"}}) {
        auto run =
            RunTool({"convert", "--overwrite", (dir / "in.png").string(), c.output.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

} // namespace
