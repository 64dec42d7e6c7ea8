// Portable anymap decoding through the JPEG 2000 family decoder: the suites' PBM, PGM,
// PPM and PNM files against pictures Qt reads independently, hand-made headers that bend
// the format's rules (comments, separators, maximum values, PAM), and damaged headers.
#include <gtest/gtest.h>

#include <QImage>

#include "jasper_family_test_support.h"

namespace {

using jaspertest::Bytes;
using jaspertest::DecodeBytes;
using jaspertest::kLoadText;
using jaspertest::Rgb;

// One row of the file suite: the file decoded under the PNM code, the picture Qt reads as its
// reference, the expected bit depth and the per-channel tolerance handed to ExpectMatches.
struct SuiteCase {
    const char *file;
    const char *reference; // null: the file itself, read by Qt
    // Sixteen-bit grey files still expect 8 and sixteen-bit colour files 24, so every sample is
    // narrowed to eight bits on decode.
    uint32_t bpp;
    int tolerance; // 16-bit samples: Qt may round differently by one
};

class PnmSuite : public testing::TestWithParam<SuiteCase> {};

TEST_P(PnmSuite, MatchesReference) {
    const SuiteCase &c = GetParam();
    // The macro declares `image` holding the decoded suite file; the assertion after it prints the
    // decoder's last error text when the file was refused.
    JASPER_DECODE_SUITE_FILE(image, c.file, CXIMAGE_FORMAT_PNM);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    EXPECT_EQ(image->GetBpp(), c.bpp);
    // The anymap header carries no resolution, so every file is expected to get the decoder's
    // default.
    EXPECT_EQ(image->GetXDPI(), kDefaultDpi);
    // With no reference path, Qt reads the same file itself, so Qt's own anymap reader judges the
    // decoded pixels independently.
    QImage reference(QString::fromStdString(
        testsupport::TestDataPath(c.reference ? c.reference : c.file).string()));
    jaspertest::ExpectMatches(*image, reference, c.tolerance, c.file);
}

// The sixteen-bit files get tolerance 1 for rounding. The plain bitmap is judged against its raw
// sibling, and the image-rs and SDL_image files against PNG pictures stored beside them.
INSTANTIATE_TEST_SUITE_P(
    Files, PnmSuite,
    testing::Values(SuiteCase{"pillow/pnm/hopper.pnm", nullptr, 24, 0},
                    SuiteCase{"pillow/pnm/hopper.ppm", nullptr, 24, 0},
                    SuiteCase{"pillow/pnm/hopper_8bit.ppm", nullptr, 24, 0},
                    SuiteCase{"pillow/pnm/hopper_8bit_plain.ppm", nullptr, 24, 0},
                    SuiteCase{"pillow/pnm/hopper_8bit.pgm", nullptr, 8, 0},
                    SuiteCase{"pillow/pnm/hopper_8bit_plain.pgm", nullptr, 8, 0},
                    SuiteCase{"pillow/pnm/hopper_16bit.pgm", nullptr, 8, 1},
                    SuiteCase{"pillow/pnm/hopper_16bit_plain.pgm", nullptr, 8, 1},
                    SuiteCase{"pillow/pnm/16_bit_binary.pgm", nullptr, 8, 1},
                    SuiteCase{"pillow/pnm/hopper_1bit.pbm", nullptr, 1, 0},
                    SuiteCase{"pillow/pnm/hopper_1bit_plain.pbm", "pillow/pnm/hopper_1bit.pbm", 1,
                              0},
                    SuiteCase{"libtiff/miniswhite-1c-1b.pbm", nullptr, 1, 0},
                    SuiteCase{"libtiff/minisblack-1c-8b.pgm", nullptr, 8, 0},
                    SuiteCase{"libtiff/rgb-3c-8b.ppm", nullptr, 24, 0},
                    SuiteCase{"libtiff/rgb-3c-16b.ppm", nullptr, 24, 1},
                    SuiteCase{"scans-unpaper/goldenA1.pbm", nullptr, 1, 0},
                    SuiteCase{"image-rs/pbm/issue-794.pbm", "image-rs/pbm/issue-794.pbm.png", 1, 0},
                    SuiteCase{"image-rs/pbm/narrow.pbm", "image-rs/pbm/narrow.pbm.png", 1, 0},
                    SuiteCase{"sdl_image/sample.pnm", "sdl_image/sample.png", 24, 0}));

TEST(PnmDecoder, BitmapKeepsOneBitWithWhiteAtZeroAndBlackAtOne) {
    // The explicit length 12 (8 header bytes and 4 data bytes) keeps the embedded 0x00, which
    // would otherwise end the string. A width of 10 takes two bytes per row, so the rows are C0 7F
    // and 00 40.
    auto image =
        DecodeBytes(Bytes(std::string("P4\n10 2\n\xC0\x7F\x00\x40", 12)), CXIMAGE_FORMAT_PNM);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    ASSERT_EQ(image->GetBpp(), 1u);
    // Entry 0 is white and entry 1 black, so each stored index equals the file's bit as written.
    EXPECT_EQ(Rgb(image->GetPaletteColor(0)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(image->GetPaletteColor(1)), 0x000000u);
    // Row 0: 11000000 01|111111 -> pixels 0, 1 and 9 black; the bits past the width are
    // not kept, so the row reads the same whatever the file put there.
    const uint8_t *row0 = image->GetRow(0);
    EXPECT_EQ(row0[0], 0xC0);
    // The second byte 0x7F keeps only its top bit (pixel 9); the six ones past the width are
    // cleared, giving 0x40.
    EXPECT_EQ(row0[1], 0x40);
    EXPECT_EQ(image->GetPixelIndex(9, 0), 1);
    EXPECT_EQ(image->GetPixelIndex(8, 0), 0);
    // Row 1 is 00 40, so only pixel 9 is set.
    EXPECT_EQ(image->GetPixelIndex(9, 1), 1);
}

// One hand-made file and the picture it should decode to; `rgb` holds 0xRRGGBB values indexed y ×
// width + x.
struct PixelCase {
    const char *name;
    std::string bytes;
    uint32_t width, height, bpp;
    std::vector<uint32_t> rgb;  // row by row
    std::vector<uint8_t> alpha; // empty: no alpha plane
};

class PnmPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(PnmPixels, DecodesAsWritten) {
    const PixelCase &c = GetParam();
    auto image = DecodeBytes(Bytes(c.bytes), CXIMAGE_FORMAT_PNM);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    ASSERT_EQ(image->GetWidth(), c.width);
    ASSERT_EQ(image->GetHeight(), c.height);
    EXPECT_EQ(image->GetBpp(), c.bpp);
    // This is asserted rather than expected, so the loop below never calls AlphaGetRow on an image
    // that has no alpha plane.
    ASSERT_EQ(image->AlphaIsValid(), !c.alpha.empty());
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
            EXPECT_EQ(Rgb(image->GetPixelColor(x, y)), c.rgb[y * c.width + x])
                << "pixel " << x << "," << y;
            if (!c.alpha.empty()) {
                EXPECT_EQ(image->AlphaGetRow(y)[x], c.alpha[y * c.width + x]);
            }
        }
}

// Names each instance after its case; gtest accepts only letters, digits and underscores there,
// and the names must be unique.
std::string PixelCaseName(const testing::TestParamInfo<PixelCase> &info) {
    return info.param.name;
}

// Worked cases: "101010" in P1 is six samples, because each plain-bitmap digit stands alone. 500
// of maximum 1000 is 127.5 and is expected as 0x80, as is 0x8000 of 65535 read big-endian. 99
// above maximum 15 clamps to white. Maximum 3 maps 1, 2, 3 to 0x55, 0xAA, 0xFF. The PAM grey-alpha
// pairs (0x10, 0x20) and (0x30, 0x40) split into grey and alpha, and RGB_ALPHA's fourth byte
// becomes alpha. The 19 is 13 header characters plus six sample bytes.
INSTANTIATE_TEST_SUITE_P(
    Headers, PnmPixels,
    testing::Values(
        PixelCase{"PlainBitmapWithComments",
                  "P1\n# comment\n3 # inside the header\n2\n1 0 1\n0 1 0\n",
                  3,
                  2,
                  1,
                  {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF},
                  {}},
        PixelCase{"PlainBitmapDigitsWithoutSeparators",
                  "P1 3 2 101010",
                  3,
                  2,
                  1,
                  {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF},
                  {}},
        PixelCase{"PlainGreyMaxValueScaled",
                  "P2 3 1 1000\n0 500 1000",
                  3,
                  1,
                  8,
                  {0x000000, 0x808080, 0xFFFFFF},
                  {}},
        PixelCase{
            "PlainGreyAboveMaxValueClamps", "P2 2 1 15 15 99", 2, 1, 8, {0xFFFFFF, 0xFFFFFF}, {}},
        PixelCase{"RawGreySixteenBitBigEndian",
                  std::string("P5 3 1 65535\n\x00\x00\x80\x00\xFF\xFF", 19),
                  3,
                  1,
                  8,
                  {0x000000, 0x808080, 0xFFFFFF},
                  {}},
        PixelCase{"RawColourCommentsBetweenFields",
                  "P6 #a\n2 #b\n1 #c\n255\n\x01\x02\x03\x04\x05\x06",
                  2,
                  1,
                  24,
                  {0x010203, 0x040506},
                  {}},
        PixelCase{"PlainColourSmallMaxValue", "P3 1 1 3\n1 2 3", 1, 1, 24, {0x55AAFF}, {}},
        PixelCase{"PamGreyAlpha",
                  "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\n"
                  "ENDHDR\n\x10\x20\x30\x40",
                  2,
                  1,
                  8,
                  {0x101010, 0x303030},
                  {0x20, 0x40}},
        PixelCase{"PamColourAlpha",
                  "P7\n# made by hand\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\n"
                  "TUPLTYPE RGB_ALPHA\nENDHDR\n\x11\x22\x33\x44",
                  1,
                  1,
                  24,
                  {0x112233},
                  {0x44}}),
    PixelCaseName);

// A damaged file and the exact text GetLastError must return after the refusal.
struct FailureCase {
    const char *name;
    std::string bytes;
    const char *text;
};

class PnmFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(PnmFailures, FailWithText) {
    const FailureCase &c = GetParam();
    auto image = DecodeBytes(Bytes(c.bytes), CXIMAGE_FORMAT_PNM);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), c.text);
}

std::string FailureCaseName(const testing::TestParamInfo<FailureCase> &info) {
    return info.param.name;
}

// Most cases fail while the header or samples are read and give kLoadText. They cover a maximum of
// 0 or above 65535, a missing height, digits glued to the magic, a negative width, short raw data
// (four 4-pixel rows need 16 bytes, and 3 are given), a letter among plain samples, a plain-bitmap
// digit other than 0 or 1, and a PAM header with no ENDHDR or with depth 5. ZeroWidth gets past
// the header and fails when the image is created, hence its own text.
INSTANTIATE_TEST_SUITE_P(
    Damaged, PnmFailures,
    testing::Values(FailureCase{"MaxValueZero", "P5 1 1 0\n\x00", kLoadText},
                    FailureCase{"MaxValueAbove65535", "P2 1 1 65536\n1", kLoadText},
                    FailureCase{"MissingHeight", "P5 4\n", kLoadText},
                    FailureCase{"NumberGluedToMagic", "P632 3 255\n", kLoadText},
                    FailureCase{"NegativeWidth", "P6 -3 2 255\n", kLoadText},
                    FailureCase{"TruncatedRawGrey", "P5 4 4 255\nabc", kLoadText},
                    FailureCase{"TruncatedRawSixteenBit", "P5 2 1 1000\n\x01\x02\x03", kLoadText},
                    FailureCase{"GarbageInPlainSamples", "P2 2 1 255\n12 x", kLoadText},
                    FailureCase{"PlainBitmapWrongDigit", "P1 2 1 12", kLoadText},
                    FailureCase{"HugeSizeLittleData", "P4 4000000000 4000000000\n\xFF", kLoadText},
                    FailureCase{"PamWithoutEndOfHeader",
                                "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n", kLoadText},
                    FailureCase{"PamDepthFive",
                                "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n12345",
                                kLoadText},
                    FailureCase{"ZeroWidth", "P5 0 3 255\n", kCreateZeroSizeText}),
    FailureCaseName);

TEST(PnmDecoder, NegativeSizeFileFromPillowFails) {
    JASPER_DECODE_SUITE_FILE(image, "pillow/pnm/negative_size.ppm", CXIMAGE_FORMAT_PNM);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), kLoadText);
}

// 100 × 100 is 10000 pixels, and all 10000 data bytes are present. With 9999 as the third
// argument, only the pixel cap can refuse the file, so the refusal carries the image object's
// out-of-memory text rather than kLoadText.
TEST(PnmDecoder, SizeBeyondThePixelCapGivesTheImageObjectsText) {
    std::string bytes = "P5 100 100 255\n" + std::string(10000, '\x7F');
    auto image = DecodeBytes(Bytes(bytes), CXIMAGE_FORMAT_PNM, 9999);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), kCreateNoMemoryText);
}

} // namespace
