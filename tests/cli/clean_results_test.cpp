// What `trimora clean` makes of pages that need more than reading: a stated orientation
// (TIFF and JPEG EXIF) is applied, so pages are cleaned upright; a file without a
// resolution gives an output without one; transparent pixels are paper; and the JSON
// report is valid UTF-8 whatever the file names, with the exact bytes recoverable.
#include <filesystem>
#include <fstream>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <tiffio.h>

#include "case_name.h"
#include "image_orientation.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::RunTool;
using testsupport::TempDir;
using namespace testsupport::scans;

// A 1-bit uncompressed TIFF of `image` (index 1 black) that states `orientation`.
void SaveTiffWithOrientation(const CxImage &image, const fs::path &path, uint16_t orientation) {
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.GetWidth());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.GetHeight());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, image.GetHeight());
    std::vector<uint8_t> row((image.GetWidth() + 7) / 8);
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        std::copy(image.GetRow(y), image.GetRow(y) + row.size(), row.begin());
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    }
    TIFFClose(tif);
}

class StatedOrientation : public testing::TestWithParam<uint16_t> {};

// The stored picture, cleaned, must equal the same picture turned upright by hand and
// cleaned: the library's peeling is not symmetric, so a page cleaned on its side differs.
TEST_P(StatedOrientation, IsAppliedBeforeCleaning) {
    const uint16_t orientation = GetParam();
    TempDir dir;
    CxImage stored;
    MakeScan(stored, 180, 120, orientation);
    SaveTiffWithOrientation(stored, dir / "stored.tif", orientation);
    CxImage upright;
    ASSERT_TRUE(upright.Load((dir / "stored.tif").c_str(), CXIMAGE_FORMAT_TIF));
    ASSERT_EQ(upright.GetOrientation(), orientation);
    ASSERT_TRUE(imaging::ApplyOrientation(upright));
    SaveScan(upright, dir / "upright.png");

    auto run =
        RunTool({"clean", "-q", (dir / "stored.tif").string(), (dir / "upright.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    CxImage a, b;
    ASSERT_TRUE(a.Load((dir / "stored.clean.tif").c_str(), CXIMAGE_FORMAT_TIF));
    ASSERT_TRUE(b.Load((dir / "upright.clean.tif").c_str(), CXIMAGE_FORMAT_TIF));
    const bool quarterTurn = orientation >= 5;
    EXPECT_EQ(a.GetWidth(), quarterTurn ? 120u : 180u);
    EXPECT_EQ(a.GetOrientation(), 1);
    EXPECT_EQ(a.GetXDPI(), quarterTurn ? 150 : 300);
    EXPECT_EQ(a.GetYDPI(), quarterTurn ? 300 : 150);
    EXPECT_EQ(PageBits(dir / "stored.clean.tif", 0), PageBits(dir / "upright.clean.tif", 0));

    auto info = RunTool({"info", (dir / "stored.tif").string()});
    if (orientation != 1) {
        EXPECT_NE(info.output.find("orientation " + std::to_string(orientation)), std::string::npos)
            << info.output;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, StatedOrientation, testing::Range<uint16_t>(1, 9));

// A JPEG with an EXIF block that says "turn 90 degrees clockwise".
TEST(CleanResults, JpegExifOrientationIsApplied) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 160, 96, 4);
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(scan, (dir / "plain.jpg").string(), error)) << error;
    std::vector<uint8_t> jpeg = ReadBytes(dir / "plain.jpg");
    // APP1: "Exif\0\0", little-endian TIFF header, IFD0 with Orientation (SHORT) = 6.
    const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0,    0,    'I', 'I',
                            42,   0,    8,    0,    0,   0,   1,   0,   0x12, 0x01, 3,   0,
                            1,    0,    0,    0,    6,   0,   0,   0,   0,    0,    0,   0};
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    std::ofstream(dir / "turned.jpg", std::ios::binary)
        .write(reinterpret_cast<const char *>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));

    CxImage upright;
    ASSERT_TRUE(upright.Load((dir / "turned.jpg").c_str(), CXIMAGE_FORMAT_JPG));
    ASSERT_EQ(upright.GetOrientation(), 6);
    EXPECT_EQ(upright.GetWidth(), 160u) << "loading keeps the picture as stored";
    ASSERT_TRUE(imaging::ApplyOrientation(upright));
    SaveScan(upright, dir / "upright.png");
    auto run =
        RunTool({"clean", "-q", (dir / "turned.jpg").string(), (dir / "upright.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PageBits(dir / "turned.clean.tif", 0), PageBits(dir / "upright.clean.tif", 0));
}

struct ResolutionCase {
    const char *name;
    const char *input; // file name; its extension picks the format
    int inputDpi;      // 0: the input states none
    const char *dpiOption;
    int expectedDpi; // 0: the output must state none
};

class OutputResolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(OutputResolution, IsTheInputsOrTheOptionsNeverAnInventedOne) {
    const ResolutionCase &c = GetParam();
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 2);
    if (c.inputDpi == 0)
        scan.SetResolutionUnknown();
    else
        scan.SetXDPI(c.inputDpi), scan.SetYDPI(c.inputDpi);
    SaveScan(scan, dir / c.input);
    std::vector<std::string> arguments = {"clean", "-q", "-f", "png"};
    if (c.dpiOption[0])
        arguments.insert(arguments.end(), {"--dpi", c.dpiOption});
    arguments.push_back((dir / c.input).string());
    auto run = RunTool(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    fs::path output = dir / (fs::path(c.input).stem().string() + ".clean.png");
    CxImage written;
    ASSERT_TRUE(written.Load(output.c_str(), CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(written.ResolutionIsStated(), c.expectedDpi != 0);
    if (c.expectedDpi != 0) {
        EXPECT_EQ(written.GetXDPI(), c.expectedDpi);
    }
    auto info = RunTool({"info", output.string()});
    EXPECT_EQ(info.output.find("resolution unknown") != std::string::npos, c.expectedDpi == 0)
        << info.output;
}

INSTANTIATE_TEST_SUITE_P(Table, OutputResolution,
                         testing::Values(ResolutionCase{"PngWithout", "a.png", 0, "", 0},
                                         ResolutionCase{"PbmHasNone", "a.pbm", 300, "", 0},
                                         ResolutionCase{"TiffWithout", "a.tif", 0, "", 0},
                                         ResolutionCase{"PngWith300", "a.png", 300, "", 300},
                                         ResolutionCase{"PngWith96IsKept", "a.png", 96, "", 96},
                                         ResolutionCase{"OptionWithout", "a.png", 0, "200", 200},
                                         ResolutionCase{"OptionOverrides", "a.tif", 300, "600",
                                                        600}),
                         testsupport::CaseName());

struct TransparencyCase {
    const char *name;
    bool alphaChannel; // otherwise a transparent palette index
};

class TransparentPixels : public testing::TestWithParam<TransparencyCase> {};

// A page whose middle is a transparent black block: cleaned, it is the same page with the
// block white.
TEST_P(TransparentPixels, AreWhitePaper) {
    const TransparencyCase &c = GetParam();
    TempDir dir;
    CxImage white;
    MakeScan(white, 200, 160, 8);
    CxImage page;
    ASSERT_NE(page.Create(200, 160, 8, CXIMAGE_FORMAT_PNG), nullptr);
    page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    page.SetPaletteColor(2, MakeRGBQuad(0, 0, 0)); // black, but transparent in the index case
    if (c.alphaChannel)
        ASSERT_TRUE(page.AlphaCreate());
    else
        page.SetTransIndex(2);
    for (uint32_t y = 0; y < 160; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            bool block = x >= 80 && x < 120 && y >= 60 && y < 100;
            page.SetPixelIndex(x, y, block ? (c.alphaChannel ? 1 : 2) : white.GetPixelIndex(x, y));
            if (block) {
                white.SetPixelIndex(x, y, 0);
                if (c.alphaChannel)
                    page.AlphaGetRow(y)[x] = 0;
            }
        }
    page.SetXDPI(300);
    page.SetYDPI(300);
    SaveScan(page, dir / "clear.png");
    SaveScan(white, dir / "white.png");
    auto run = RunTool({"clean", "-q", (dir / "clear.png").string(), (dir / "white.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PageBits(dir / "clear.clean.tif", 0), PageBits(dir / "white.clean.tif", 0));
}

INSTANTIATE_TEST_SUITE_P(Table, TransparentPixels,
                         testing::Values(TransparencyCase{"AlphaChannel", true},
                                         TransparencyCase{"TransparentIndex", false}),
                         testsupport::CaseName());

struct NameCase {
    const char *name;
    const char *fileName;
    bool utf8;
};

class ReportNames : public testing::TestWithParam<NameCase> {};

TEST_P(ReportNames, GiveValidUtf8JsonAndTheExactBytes) {
    const NameCase &c = GetParam();
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 11);
    SaveScan(scan, dir / c.fileName);
    auto run = RunTool(
        {"clean", "-q", "--report", (dir / "r.json").string(), (dir / c.fileName).string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> bytes = ReadBytes(dir / "r.json");
    QByteArray text(reinterpret_cast<const char *>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(text);
    EXPECT_FALSE(utf8.hasError()) << "the report is not UTF-8";
    QJsonParseError error;
    QJsonObject file =
        QJsonDocument::fromJson(text, &error).object()["files"].toArray().first().toObject();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    std::string input = (dir / c.fileName).string();
    if (c.utf8) {
        EXPECT_EQ(file["input"].toString().toStdString(), input);
        EXPECT_FALSE(file.contains("input_hex"));
        return;
    }
    QByteArray raw = QByteArray::fromHex(file["input_hex"].toString().toLatin1());
    EXPECT_EQ(raw.toStdString(), input);
    EXPECT_EQ(file["outputs_hex"].toArray().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ReportNames,
                         testing::Values(NameCase{"Plain", "page.png", true},
                                         NameCase{"Accents", "caf\xc3\xa9.png", true},
                                         NameCase{"Latin1Byte", "caf\xe9.png", false},
                                         NameCase{"StrayContinuation", "a\x80\x80.png", false},
                                         NameCase{"OverlongSlash", "a\xc0\xaf.png", false},
                                         NameCase{"Surrogate", "a\xed\xa0\x80.png", false},
                                         NameCase{"ControlAndQuote", "a\x01\"b.png", true}),
                         testsupport::CaseName());

} // namespace
