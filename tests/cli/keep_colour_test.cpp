// `trimora clean --keep-color` end to end, for every output format: a colour or grey scan
// comes back in its own colours (TIFF as lossless Deflate, PNG, JPEG at the quality asked
// for) with its bands in the paper's colour (white with --fill white) and the middle of the
// page as it was; a 1-bit scan stays 1 bit.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "case_name.h"
#include "image_writer.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::TempDir;

constexpr uint32_t kWidth = 400;
constexpr uint32_t kHeight = 500;
constexpr uint32_t kBand = 30; // a band along every edge

bool InBand(uint32_t x, uint32_t y) {
    return x < kBand || y < kBand || x >= kWidth - kBand || y >= kHeight - kBand;
}

// Paper with a gentle pattern (its mean kPaper), dark bands, and blue-grey lines of "text"
// in the middle.
const RGBQUAD kPaper = MakeRGBQuad(240, 234, 214);
RGBQUAD ScanColour(uint32_t x, uint32_t y) {
    if (InBand(x, y))
        return MakeRGBQuad(25, 22, 20);
    if (x >= 100 && x < 300 && y >= 100 && y < 400 && y % 16 < 3)
        return MakeRGBQuad(40, 40, 90);
    const auto grain = static_cast<uint8_t>((x + 2 * y) % 10);
    return MakeRGBQuad(236 + grain, 230 + grain, 210 + grain);
}

void DrawScan(uint32_t bpp, CxImage &scan) {
    ASSERT_NE(scan.Create(kWidth, kHeight, bpp, CXIMAGE_FORMAT_PNG), nullptr);
    if (bpp == 8)
        scan.SetGrayPalette();
    if (bpp == 1) {
        scan.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
        scan.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    }
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const RGBQUAD c = ScanColour(x, y);
            const auto grey =
                static_cast<uint8_t>((77 * c.rgbRed + 150 * c.rgbGreen + 29 * c.rgbBlue) >> 8);
            if (bpp == 24) {
                uint8_t *pixel = scan.GetRow(y) + 3 * x;
                pixel[0] = c.rgbBlue;
                pixel[1] = c.rgbGreen;
                pixel[2] = c.rgbRed;
            } else {
                scan.SetPixelIndex(x, y, bpp == 8 ? grey : grey < 128);
            }
        }
    scan.SetXDPI(150);
    scan.SetYDPI(150);
}

struct FormatCase {
    const char *name;
    uint32_t inputBpp;
    const char *format;
    const char *extension;
    uint32_t outputBpp;
    int tolerance;            // mean difference per channel allowed: 0 when lossless
    uint16_t tiffCompression; // 0: not a TIFF
};

class KeepColour : public testing::TestWithParam<FormatCase> {};

TEST_P(KeepColour, KeepsThePageAndWhitensTheBands) {
    const FormatCase &c = GetParam();
    TempDir dir;
    CxImage scan;
    DrawScan(c.inputBpp, scan);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(scan, (dir / "scan.png").string(), error)) << error;
    auto run =
        RunTool({"clean", "-q", "--keep-color", "-f", c.format, (dir / "scan.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;

    const fs::path output = dir / (std::string("scan.clean.") + c.extension);
    CxImage kept;
    ASSERT_TRUE(kept.Load(output.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << kept.GetLastError();
    ASSERT_EQ(kept.GetWidth(), kWidth);
    ASSERT_EQ(kept.GetHeight(), kHeight);
    EXPECT_EQ(kept.GetBpp(), c.outputBpp);
    EXPECT_EQ(kept.GetXDPI(), 150);
    // The paper's colour, within its pattern's reach (a 1-bit page's paper is white).
    const RGBQUAD paper = c.outputBpp == 1   ? MakeRGBQuad(255, 255, 255)
                          : c.outputBpp == 8 ? MakeRGBQuad(233, 233, 233) // the grey of kPaper
                                             : kPaper;
    const int reach = c.tolerance + 6;
    uint64_t bandLeft = 0, middle = 0, difference = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const RGBQUAD out = kept.GetPixelColor(x, y);
            if (InBand(x, y)) {
                bandLeft += std::abs(out.rgbRed - paper.rgbRed) > reach ||
                            std::abs(out.rgbGreen - paper.rgbGreen) > reach ||
                            std::abs(out.rgbBlue - paper.rgbBlue) > reach;
            } else if (x >= kBand + 10 && y >= kBand + 10 && x < kWidth - kBand - 10 &&
                       y < kHeight - kBand - 10) {
                const RGBQUAD in = scan.GetPixelColor(x, y);
                ++middle;
                difference += static_cast<uint64_t>(std::abs(out.rgbRed - in.rgbRed) +
                                                    std::abs(out.rgbGreen - in.rgbGreen) +
                                                    std::abs(out.rgbBlue - in.rgbBlue));
            }
        }
    EXPECT_EQ(bandLeft, 0u);
    // Exact for the lossless formats; a 1-bit page instead of the colours would be far off.
    EXPECT_LE(static_cast<double>(difference) / (3.0 * static_cast<double>(middle)), c.tolerance);

    if (c.tiffCompression != 0) {
        TIFF *tif = TIFFOpen(output.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint16_t compression = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFClose(tif);
        EXPECT_EQ(compression, c.tiffCompression);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeepColour,
    testing::Values(FormatCase{"ColourTiff", 24, "tiff", "tif", 24, 0, COMPRESSION_ADOBE_DEFLATE},
                    FormatCase{"GreyTiff", 8, "tiff", "tif", 8, 0, COMPRESSION_ADOBE_DEFLATE},
                    FormatCase{"OneBitTiff", 1, "tiff", "tif", 1, 0, COMPRESSION_CCITTFAX4},
                    FormatCase{"ColourPng", 24, "png", "png", 24, 0, 0},
                    FormatCase{"GreyPng", 8, "png", "png", 8, 0, 0},
                    FormatCase{"ColourJpeg", 24, "jpeg", "jpg", 24, 3, 0}),
    testsupport::CaseName());

// --fill white: the bands pure white, as on a page of white paper.
TEST(KeepColour, FillWhitePaintsTheBandsWhite) {
    TempDir dir;
    CxImage scan;
    DrawScan(24, scan);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(scan, (dir / "scan.png").string(), error)) << error;
    auto run = RunTool({"clean", "-q", "--keep-color", "--fill", "white", "-f", "png",
                        (dir / "scan.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    CxImage kept;
    ASSERT_TRUE(kept.Load((dir / "scan.clean.png").c_str(), CXIMAGE_FORMAT_PNG));
    uint64_t notWhite = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const RGBQUAD out = kept.GetPixelColor(x, y);
            notWhite +=
                InBand(x, y) && (out.rgbRed != 255 || out.rgbGreen != 255 || out.rgbBlue != 255);
        }
    EXPECT_EQ(notWhite, 0u);
}

TEST(KeepColour, JpegQualityReachesTheFile) {
    TempDir dir;
    CxImage scan;
    DrawScan(24, scan);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(scan, (dir / "scan.png").string(), error)) << error;
    std::uintmax_t sizes[2] = {};
    const char *qualities[2] = {"20", "95"};
    for (int i = 0; i < 2; ++i) {
        auto run = RunTool({"clean", "-q", "--overwrite", "--keep-color", "-f", "jpeg",
                            "--jpeg-quality", qualities[i], (dir / "scan.png").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        sizes[i] = fs::file_size(dir / "scan.clean.jpg");
    }
    EXPECT_LT(sizes[0] * 2, sizes[1]);
}

} // namespace
