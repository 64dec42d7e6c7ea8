// Loading by type code: the named decoder first, then content detection in its fixed
// order, and which error text the user sees when both fail. Fixtures are generated in a
// temporary folder (Qt writes the PNG, BMP, JPEG and PNM files; the text files are plain
// text), so each case shows one rule.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <QImage>

#include <gtest/gtest.h>

#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::TempDir;

const char *const kText = "Hello, this is a plain text file and no picture at all.\n";

std::string WriteText(const TempDir &dir, const std::string &name) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << kText;
    return path;
}

// A small picture in the format Qt names, written under `name`.
std::string WritePicture(const TempDir &dir, const std::string &name, const char *format) {
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 40));
    picture.setPixel(1, 2, qRgb(0, 0, 0));
    picture.setDotsPerMeterX(11811); // 300 dpi
    picture.setDotsPerMeterY(11811);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path), format)) << format;
    return path;
}

// The texts the BMP decoder may leave.
const std::set<std::string> kBmpTexts = {"Not a BMP",
                                         "Error reading BMP info",
                                         "unknown compression",
                                         "compression type not supported",
                                         "Can't allocate memory",
                                         "can't allocate memory"};

TEST(LoadTest, PngUnderTheBmpCodeLoadsThroughDetectionWithoutError) {
    TempDir dir;
    const std::string path = WritePicture(dir, "page.bmp", "PNG");
    CxImage image(path.c_str(), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_STREQ(image.GetLastError(), "");
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(image.GetWidth(), 6u);
    EXPECT_EQ(image.GetHeight(), 4u);
    EXPECT_GE(image.GetNumFrames(), 1u);
}

TEST(LoadTest, TextUnderANamedCodeKeepsThatDecodersText) {
    TempDir dir;
    const std::string path = WriteText(dir, "notes.bmp");
    CxImage image(path.c_str(), CXIMAGE_FORMAT_BMP);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(kBmpTexts.count(image.GetLastError()), 1u) << image.GetLastError();
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_BMP));

    // The JPEG library's text names the first two bytes, "He".
    CxImage jpeg(path.c_str(), CXIMAGE_FORMAT_JPG);
    EXPECT_FALSE(jpeg.IsValid());
    EXPECT_STREQ(jpeg.GetLastError(), "Not a JPEG file: starts with 0x48 0x65");
}

TEST(LoadTest, TextWithoutANamedCodeIsUnknownFormat) {
    TempDir dir;
    const std::string path = WriteText(dir, "notes.dat");
    for (uint32_t code : {0u, 16u, 99u}) {
        CxImage image(path.c_str(), code);
        EXPECT_FALSE(image.IsValid()) << code;
        EXPECT_STREQ(image.GetLastError(), kUnknownFormatText) << code;
    }
}

TEST(LoadTest, AFileThatCannotBeOpenedLeavesAnEmptyText) {
    TempDir dir;
    const std::string missing = (dir / "missing.png").string();
    const std::string folder = dir.path().string();
    for (const std::string &path : {missing, folder}) {
        for (uint32_t code : {0u, 4u}) {
            CxImage image;
            image.SetLastError("from before");
            EXPECT_FALSE(image.Load(path.c_str(), code)) << path;
            EXPECT_FALSE(image.IsValid());
            EXPECT_STREQ(image.GetLastError(), "") << path << " " << code;
        }
    }
    CxImage none;
    EXPECT_FALSE(none.Load(nullptr, 0));
    EXPECT_STREQ(none.GetLastError(), "");
}

TEST(LoadTest, AnEmptyFileFailsWithTheNamedDecodersText) {
    TempDir dir;
    const std::string path = (dir / "empty.bmp").string();
    std::ofstream(path, std::ios::binary).close();
    CxImage named(path.c_str(), CXIMAGE_FORMAT_BMP);
    EXPECT_FALSE(named.IsValid());
    EXPECT_EQ(kBmpTexts.count(named.GetLastError()), 1u) << named.GetLastError();
    CxImage unnamed(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    EXPECT_STREQ(unnamed.GetLastError(), kUnknownFormatText);
}

struct DetectionCase {
    const char *qtFormat;
    uint32_t type;
};

// Under code 0 every format is found from its content, and under the code of some other
// format too.
TEST(LoadTest, EachFormatIsFoundByDetection) {
    const DetectionCase cases[] = {
        {"BMP", CXIMAGE_FORMAT_BMP},
        {"PNG", CXIMAGE_FORMAT_PNG},
        {"JPEG", CXIMAGE_FORMAT_JPG},
        {"PPM", CXIMAGE_FORMAT_PNM}, // the JPEG 2000 family decoder names what it found
    };
    TempDir dir;
    for (const DetectionCase &c : cases) {
        const std::string path =
            WritePicture(dir, std::string("picture.") + c.qtFormat, c.qtFormat);
        for (uint32_t code : {static_cast<uint32_t>(CXIMAGE_FORMAT_UNKNOWN),
                              static_cast<uint32_t>(CXIMAGE_FORMAT_WBMP)}) {
            CxImage image(path.c_str(), code);
            ASSERT_TRUE(image.IsValid())
                << c.qtFormat << " under " << code << ": " << image.GetLastError();
            EXPECT_EQ(image.GetType(), c.type) << c.qtFormat;
            EXPECT_EQ(image.GetWidth(), 6u) << c.qtFormat;
            EXPECT_EQ(image.GetHeight(), 4u) << c.qtFormat;
        }
    }
}

// Files of the suites for the formats that Qt does not write, found by detection.
TEST(LoadTest, SuiteFilesOfOtherFormatsAreFoundByDetection) {
    const struct {
        const char *file;
        uint32_t type;
    } cases[] = {
        {"sdl_image/palette.gif", CXIMAGE_FORMAT_GIF},
        {"sdl_image/sample.ico", CXIMAGE_FORMAT_ICO},
        {"sdl_image/sample.tif", CXIMAGE_FORMAT_TIF},
        {"sdl_image/sample.tga", CXIMAGE_FORMAT_TGA},
        {"sdl_image/sample.pcx", CXIMAGE_FORMAT_PCX},
        {"wbmp-rs/sample_640x426.wbmp", CXIMAGE_FORMAT_WBMP},
        {"libwmf/sample.wmf", CXIMAGE_FORMAT_WMF},
        {"sdl_image/sample.pnm", CXIMAGE_FORMAT_PNM},
    };
    for (const auto &c : cases) {
        const auto path = testsupport::TestDataPath(c.file);
        if (!std::filesystem::exists(path)) {
            std::printf("test data not present: %s\n", path.c_str());
            continue;
        }
        CxImage image(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
        EXPECT_TRUE(image.IsValid()) << c.file << ": " << image.GetLastError();
        EXPECT_EQ(image.GetType(), c.type) << c.file;
    }
}

TEST(LoadTest, ANewLoadReplacesEverythingTheObjectHeld) {
    TempDir dir;
    const std::string path = WritePicture(dir, "plain.png", "PNG");
    CxImage image;
    ASSERT_NE(image.Create(50, 50, 8, CXIMAGE_FORMAT_GIF), nullptr);
    ASSERT_TRUE(image.AlphaCreate());
    image.SetTransIndex(4);
    image.AlphaPaletteEnable(true);
    image.SetXDPI(72);
    image.SetYDPI(72);
    image.SetLastError("from before");
    ASSERT_TRUE(image.Load(path.c_str(), CXIMAGE_FORMAT_PNG)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 6u);
    EXPECT_FALSE(image.AlphaIsValid());
    EXPECT_LT(image.GetTransIndex(), 0);
    EXPECT_FALSE(image.AlphaPaletteIsEnabled());
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 300);
    EXPECT_STREQ(image.GetLastError(), "");
    EXPECT_EQ(image.GetPixelColor(1, 2).rgbRed, 0);
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 200);
}

TEST(LoadTest, AFileWithoutResolutionGives96WhateverTheObjectHadBefore) {
    TempDir dir;
    const std::string path = WritePicture(dir, "plain.ppm", "PPM"); // PNM has no resolution
    CxImage image;
    image.SetXDPI(300);
    image.SetYDPI(300);
    ASSERT_TRUE(image.Load(path.c_str(), CXIMAGE_FORMAT_PNM)) << image.GetLastError();
    EXPECT_EQ(image.GetXDPI(), 96);
    EXPECT_EQ(image.GetYDPI(), 96);
}

TEST(DecodeTest, BytesInMemoryFollowTheSameRules) {
    TempDir dir;
    const auto bytes = testsupport::ReadBytes(WritePicture(dir, "p.png", "PNG"));
    CxImage image;
    ASSERT_TRUE(image.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_TIF));
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_PNG));
    const std::string text = kText;
    CxImage failed;
    EXPECT_FALSE(failed.Decode(reinterpret_cast<const uint8_t *>(text.data()), text.size(),
                               CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(failed.GetLastError(), kUnknownFormatText);
    CxImage nothing;
    EXPECT_FALSE(nothing.Decode(nullptr, 0, CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(nothing.GetLastError(), kUnknownFormatText);
}

// A file that is not a regular file (here a pipe) is read whole rather than mapped.
TEST(LoadTest, ReadsFromAPipe) {
    TempDir dir;
    const auto bytes = testsupport::ReadBytes(WritePicture(dir, "p.png", "PNG"));
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    });
    CxImage image(fifo.c_str(), CXIMAGE_FORMAT_PNG);
    writer.join();
    EXPECT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 6u);
}

} // namespace
