// The JPEG decoder: suite files close to their reference pictures (JPEG is lossy, and
// other decoders round differently), the arithmetic-coded file identical to its Huffman
// twin, depth and resolution per file (JFIF, then EXIF), the texts libjpeg gives for
// foreign, truncated and unsupported data, the pixel cap, and content detection. EXIF
// orientation is not applied: rotated files decode as stored.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "codecs.h"
#include "encoders.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TestDataPath;

bool DecodeBytes(CxImage &image, const std::vector<uint8_t> &bytes,
                 uint32_t type = CXIMAGE_FORMAT_JPG) {
    return image.Decode(bytes.data(), bytes.size(), type);
}

struct Closeness {
    double mean = 0;
    int peak = 0;
};

Closeness Measure(const QImage &actual, const QImage &expected) {
    Closeness c;
    double sum = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            QColor a = actual.pixelColor(x, y);
            QColor e = expected.pixelColor(x, y);
            for (int d : {a.red() - e.red(), a.green() - e.green(), a.blue() - e.blue()}) {
                sum += std::abs(d);
                c.peak = std::max(c.peak, std::abs(d));
            }
        }
    c.mean = sum / (3.0 * actual.width() * actual.height());
    return c;
}

// ----- suite files --------------------------------------------------------------------

TEST(JpegSuites, DecodesCloseToTheReferencePictures) {
    SKIP_IF_MISSING(TestDataPath("libjpeg-turbo/testorig.jpg"));
    struct Case {
        const char *file;
        const char *reference; // read by Qt's PNG/PNM readers
        double maxMean;
        int maxPeak;
    };
    const Case cases[] = {
        {"libjpeg-turbo/testorig.jpg", "libjpeg-turbo/testorig.ppm", 0.5, 4},
        {"libjpeg-turbo/testimgint.jpg", "libjpeg-turbo/testorig.ppm", 1.0, 20},
        {"image-rs/jpg/3.jpg", "image-rs/jpg-reference/3.jpg.png", 0.5, 6},
        {"image-rs/jpg/cat.jpg", "image-rs/jpg-reference/cat.jpg.png", 0.5, 6},
        {"image-rs/jpg/test.jpg", "image-rs/jpg-reference/test.jpg.png", 0.5, 6},
        {"sdl_image/sample.jpg", "sdl_image/sample.png", 2.0, 10},
        {"libgdiplus/test.jpg", "libgdiplus/test.png", 0.5, 6},
        {"pillow/jpeg/hopper.jpg", "pillow/png/hopper.png", 0.5, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, ReadBytes(TestDataPath(c.file)))) << image.GetLastError();
        QImage expected(QString::fromStdString(TestDataPath(c.reference).string()));
        ASSERT_FALSE(expected.isNull());
        QImage actual = testsupport::ToQImage(image);
        ASSERT_EQ(actual.size(), expected.size());
        Closeness close = Measure(actual, expected);
        EXPECT_LE(close.mean, c.maxMean);
        EXPECT_LE(close.peak, c.maxPeak);
    }
}

TEST(JpegSuites, ArithmeticCodedFileEqualsItsHuffmanTwin) {
    SKIP_IF_MISSING(TestDataPath("libjpeg-turbo/testimgari.jpg"));
    CxImage arithmetic;
    CxImage huffman;
    ASSERT_TRUE(DecodeBytes(arithmetic, ReadBytes(TestDataPath("libjpeg-turbo/testimgari.jpg"))));
    ASSERT_TRUE(DecodeBytes(huffman, ReadBytes(TestDataPath("libjpeg-turbo/testimgint.jpg"))));
    ASSERT_EQ(arithmetic.GetSizeOfPixels(), huffman.GetSizeOfPixels());
    EXPECT_EQ(std::memcmp(arithmetic.GetRow(0), huffman.GetRow(0), huffman.GetSizeOfPixels()), 0);
}

// Adobe CMYK is stored inverted; read the wrong way round it would come out as a negative.
TEST(JpegSuites, CmykFileLooksLikeItsRgbTwin) {
    SKIP_IF_MISSING(TestDataPath("pillow/jpeg/pil_sample_cmyk.jpg"));
    CxImage cmyk;
    CxImage rgb;
    ASSERT_TRUE(DecodeBytes(cmyk, ReadBytes(TestDataPath("pillow/jpeg/pil_sample_cmyk.jpg"))));
    ASSERT_TRUE(DecodeBytes(rgb, ReadBytes(TestDataPath("pillow/jpeg/pil_sample_rgb.jpg"))));
    EXPECT_EQ(cmyk.GetBpp(), 24u);
    Closeness close = Measure(testsupport::ToQImage(cmyk), testsupport::ToQImage(rgb));
    EXPECT_LE(close.mean, 8.0);
}

TEST(JpegSuites, DepthSizeAndResolutionPerFile) {
    SKIP_IF_MISSING(TestDataPath("pillow/jpeg"));
    struct Case {
        const char *file;
        uint32_t width, height, bpp;
        int32_t xDpi, yDpi;
    };
    const Case cases[] = {
        {"pillow/jpeg/hopper_gray.jpg", 128, 128, 8, 96, 96},
        {"pillow/jpeg/jfif_unit_cm.jpg", 1, 1, 8, 3, 5}, // 1 and 2 dots per centimetre
        {"pillow/jpeg/rgb.jpg", 100, 100, 24, 300, 300},
        {"pillow/jpeg/flower.jpg", 480, 360, 24, 72, 72},
        {"pillow/jpeg/hopper_orientation_6.jpg", 128, 128, 24, 96, 96}, // as stored
        {"image-rs/jpg/portrait_2.jpg", 113, 150, 24, 72, 72},          // progressive
        {"image-rs/jpg/exif-xmp-metadata.jpg", 5, 5, 24, 300, 300},
        {"libjpeg-turbo/testorig.jpg", 227, 149, 24, 96, 96},
        {"scans-leptonica/binding-example.45.jpg", 722, 482, 8, 45, 45},
        // Recoverable quirks: junk before the header, a cut APP14 segment, and more.
        {"pillow/jpeg/junk_jpeg_header.jpg", 1024, 768, 24, 96, 96},
        {"pillow/jpeg/truncated_app14.jpg", 100, 100, 24, 72, 72},
        {"pillow/jpeg/jpeg_ff00_header.jpg", 300, 225, 24, 72, 72},
        {"pillow/jpeg/icc-after-SOF.jpg", 10, 10, 8, 96, 96},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, ReadBytes(TestDataPath(c.file)))) << image.GetLastError();
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_JPG);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetBpp(), c.bpp);
        if (c.bpp == 8) {
            EXPECT_TRUE(image.IsGrayScale());
        }
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
        EXPECT_FALSE(image.AlphaIsValid());
    }
}

TEST(JpegSuites, UnsupportedAndBrokenFilesFailWithLibjpegsText) {
    SKIP_IF_MISSING(TestDataPath("libjpeg-turbo/monkey12.jpg"));
    struct Case {
        const char *file;
        const char *text; // null: any text
    };
    const Case cases[] = {
        {"libjpeg-turbo/monkey12.jpg", "Unsupported JPEG data precision 12"},
        {"pillow/jpeg/truncated_jpeg.jpg", "Premature end of JPEG file"},
        {"image-rs/regression/oss-fuzz-36829.jpeg", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = ReadBytes(TestDataPath(c.file));
        CxImage image;
        EXPECT_FALSE(DecodeBytes(image, bytes));
        EXPECT_FALSE(image.IsValid());
        if (c.text != nullptr)
            EXPECT_STREQ(image.GetLastError(), c.text);
        else
            EXPECT_NE(image.GetLastError()[0], '\0');
    }
}

TEST(JpegSuites, EveryCutOfABaselineAndAProgressiveFileFailsCleanly) {
    for (const char *file : {"libjpeg-turbo/testorig.jpg", "image-rs/jpg/portrait_2.jpg"}) {
        auto path = TestDataPath(file);
        SKIP_IF_MISSING(path);
        auto bytes = ReadBytes(path);
        // Cutting the last two bytes drops only the end marker, after all the image data.
        for (size_t n = 0; n + 2 < bytes.size(); n += 13) {
            CxImage image;
            EXPECT_FALSE(imaging::DecodeJpeg(image, bytes.data(), n, 0)) << file << " " << n;
            EXPECT_NE(image.GetLastError()[0], '\0') << file << " " << n;
        }
    }
}

// Corrupt entropy data that libjpeg gets over with a warning still gives a picture, as
// viewers show one, but it is noted as damage, so that the PDF path can refuse it; a
// sound file has no note.
TEST(JpegSuites, CorruptDataDecodesAndIsNotedAsDamage) {
    auto path = TestDataPath("libjpeg-turbo/testorig.jpg");
    SKIP_IF_MISSING(path);
    auto bytes = ReadBytes(path);
    CxImage sound;
    ASSERT_TRUE(DecodeBytes(sound, bytes)) << sound.GetLastError();
    EXPECT_STREQ(sound.GetDamageNote(), "");
    for (size_t i = bytes.size() / 3; i < 2 * bytes.size() / 3; ++i)
        bytes[i] = 0;
    CxImage damaged;
    ASSERT_TRUE(DecodeBytes(damaged, bytes)) << damaged.GetLastError();
    EXPECT_EQ(damaged.GetWidth(), sound.GetWidth());
    EXPECT_NE(std::string(damaged.GetDamageNote()).find("Corrupt JPEG data"), std::string::npos)
        << damaged.GetDamageNote();
}

TEST(JpegSuites, PixelCapIsCheckedBeforeDecoding) {
    auto path = TestDataPath("libjpeg-turbo/testorig.jpg");
    SKIP_IF_MISSING(path);
    auto bytes = ReadBytes(path);
    CxImage image;
    image.SetMaxPixels(227 * 149 - 1);
    EXPECT_FALSE(imaging::DecodeJpeg(image, bytes.data(), bytes.size(), 0));
    EXPECT_STREQ(image.GetLastError(), kCreateNoMemoryText);
}

// ----- EXIF resolution on generated files -------------------------------------------------

// A small JPEG written by the encoder, whose JFIF segment is replaced by `app` segments.
std::vector<uint8_t> JpegWithSegments(const std::vector<std::vector<uint8_t>> &app) {
    CxImage source;
    source.Create(8, 8, 8, CXIMAGE_FORMAT_JPG);
    FILE *file = std::tmpfile();
    std::string error;
    EXPECT_TRUE(imaging::EncodeJpeg(source, file, 90, error)) << error;
    std::vector<uint8_t> jpeg(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(jpeg.data(), 1, jpeg.size(), file), jpeg.size());
    std::fclose(file);
    // SOI, then the APP0 (JFIF) segment whose length follows its marker.
    EXPECT_EQ(jpeg[3], 0xE0);
    size_t jfifEnd = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    for (const auto &segment : app)
        out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + static_cast<long>(jfifEnd), jpeg.end());
    return out;
}

// APP1 holding an EXIF block (little-endian TIFF) with X and Y resolution and a unit.
std::vector<uint8_t> ExifSegment(uint32_t x, uint32_t y, uint16_t unit, uint32_t ifdOffset = 8) {
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0};
    auto put16 = [&tiff](uint16_t v) {
        tiff.push_back(static_cast<uint8_t>(v));
        tiff.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(v));
        put16(static_cast<uint16_t>(v >> 16));
    };
    put32(ifdOffset);
    put16(3);                      // entries
    const uint32_t rationals = 50; // after 8 + 2 + 3 × 12 + 4
    put16(0x011A), put16(5), put32(1), put32(rationals);
    put16(0x011B), put16(5), put32(1), put32(rationals + 8);
    put16(0x0128), put16(3), put32(1), put32(unit);
    put32(0);
    put32(x), put32(1), put32(y), put32(1);
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    size_t length = segment.size() - 2;
    segment[2] = static_cast<uint8_t>(length >> 8);
    segment[3] = static_cast<uint8_t>(length);
    return segment;
}

std::vector<uint8_t> JfifSegment(uint8_t unit, uint16_t x, uint16_t y) {
    return {0xFF,
            0xE0,
            0,
            16,
            'J',
            'F',
            'I',
            'F',
            0,
            1,
            1,
            unit,
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(y),
            0,
            0};
}

TEST(JpegResolution, ExifServesWhereJfifGivesNone) {
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> segments;
        int32_t xDpi, yDpi;
    };
    const std::vector<Case> cases = {
        {"EXIF in inches", {ExifSegment(200, 150, 2)}, 200, 150},
        {"EXIF in centimetres", {ExifSegment(118, 40, 3)}, 300, 102},
        {"EXIF without a unit", {ExifSegment(200, 150, 1)}, 96, 96},
        {"EXIF whose directory lies outside", {ExifSegment(200, 150, 2, 5000)}, 96, 96},
        {"JFIF aspect ratio only, then EXIF",
         {JfifSegment(0, 1, 1), ExifSegment(200, 150, 2)},
         200,
         150},
        {"JFIF in inches wins over EXIF",
         {JfifSegment(1, 72, 72), ExifSegment(200, 150, 2)},
         72,
         72},
        {"JFIF in centimetres", {JfifSegment(2, 118, 118)}, 300, 300},
        {"nothing", {}, 96, 96},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, JpegWithSegments(c.segments))) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
    }
}

// ----- texts and content detection ---------------------------------------------------

TEST(JpegDetection, ForeignAndEmptyDataGiveLibjpegsText) {
    const std::string text = "This is a plain text file, not a picture.\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, bytes));
    EXPECT_STREQ(image.GetLastError(), "Not a JPEG file: starts with 0x54 0x68");
    CxImage empty;
    EXPECT_FALSE(imaging::DecodeJpeg(empty, nullptr, 0, 0));
    EXPECT_STREQ(empty.GetLastError(), "Empty input file");
}

TEST(JpegDetection, JpegLoadsUnderAnyCode) {
    auto path = TestDataPath("libjpeg-turbo/testorig.jpg");
    SKIP_IF_MISSING(path);
    auto bytes = ReadBytes(path);
    for (uint32_t type : {0u, 1u, 4u, 6u, 11u}) {
        SCOPED_TRACE(type);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, bytes, type)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_JPG);
        EXPECT_STREQ(image.GetLastError(), "");
    }
}

} // namespace
