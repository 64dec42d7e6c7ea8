// PGX decoding through the JPEG 2000 family decoder: byte orders, signed samples, depths
// from 1 to 32 bits scaled to 8-bit grey, the conformance suite's reference files, and
// damaged headers.
#include <gtest/gtest.h>

#include "jasper_family_test_support.h"

namespace {

using jaspertest::Bytes;
using jaspertest::DecodeBytes;
using jaspertest::kLoadText;

// One decoding case: the PGX bytes to feed, the size they must give, and the expected grey level
// of each pixel.
struct PixelCase {
    const char *name;
    std::string bytes;
    uint32_t width, height;
    // Holds width × height levels, row 0 first; the test reads it as y * width + x.
    std::vector<uint8_t> grey; // row by row
};

class PgxPixels : public testing::TestWithParam<PixelCase> {};

// Every case must come back as an 8-bit grey image whatever depth the header states. Only the red
// channel is checked, since for a grey pixel it carries the level.
TEST_P(PgxPixels, DecodeToEightBitGrey) {
    const PixelCase &c = GetParam();
    auto image = DecodeBytes(Bytes(c.bytes), CXIMAGE_FORMAT_PGX);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    ASSERT_EQ(image->GetWidth(), c.width);
    ASSERT_EQ(image->GetHeight(), c.height);
    ASSERT_EQ(image->GetBpp(), 8u);
    EXPECT_TRUE(image->IsGrayScale());
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x)
            EXPECT_EQ(image->GetPixelColor(x, y).rgbRed, c.grey[y * c.width + x])
                << "pixel " << x << "," << y;
}

// The case's own name becomes the test name suffix, so names must stay unique and use only
// characters gtest accepts.
std::string PixelCaseName(const testing::TestParamInfo<PixelCase> &info) {
    return info.param.name;
}

// The strings take explicit lengths because the samples contain zero bytes, which would end a
// plain literal; each length is the header text plus its samples, e.g. 14 + 3 = 17 in the first
// case. In the expected levels, 12-bit 4095 gives 0xFF and 2048 gives 0x80, and signed 4-bit -8
// and 7 give 0x00 and 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Headers, PgxPixels,
    testing::Values(
        PixelCase{"EightBitsAsStored",
                  std::string("PG ML + 8 3 1\n\x00\x7F\xFF", 17),
                  3,
                  1,
                  {0x00, 0x7F, 0xFF}},
        // Signed samples are offset by half the range: -128 is black, 0 mid-grey.
        PixelCase{"SignedEightBits",
                  std::string("PG ML -8 3 1\n\x80\x00\x7F", 16),
                  3,
                  1,
                  {0x00, 0x80, 0xFF}},
        // 12 bits in two bytes, most significant first: 0, 2048, 4095.
        PixelCase{"TwelveBitsBigEndian",
                  std::string("PG ML 12 3 1\n\x00\x00\x08\x00\x0F\xFF", 19),
                  3,
                  1,
                  {0x00, 0x80, 0xFF}},
        PixelCase{"TwelveBitsLittleEndian",
                  std::string("PG LM 12 3 1\n\x00\x00\x00\x08\xFF\x0F", 19),
                  3,
                  1,
                  {0x00, 0x80, 0xFF}},
        PixelCase{"SignedFourBitsInOneByte",
                  std::string("PG ML -4 2 1\n\xF8\x07", 15),
                  2,
                  1,
                  {0x00, 0xFF}},
        PixelCase{"OneBit", std::string("PG ML 1 2 1\n\x00\x01", 14), 2, 1, {0x00, 0xFF}},
        // 20 bits take four bytes.
        PixelCase{"TwentyBitsInFourBytes",
                  std::string("PG ML 20 2 1\n\x00\x00\x00\x00\x00\x0F\xFF\xFF", 21),
                  2,
                  1,
                  {0x00, 0xFF}},
        PixelCase{"SamplesAboveTheDepthClamp", std::string("PG ML 4 1 1\n\x40", 13), 1, 1, {0xFF}}),
    PixelCaseName);

TEST(PgxDecoder, ConformanceReferenceDecodesAsStored) {
    // c1p0_01_0: 128 x 128 unsigned 8-bit samples, shown as they are.
    const auto path = testsupport::TestDataPath("openjpeg-data/j2k-reference-pgx/c1p0_01_0.pgx");
    SKIP_IF_MISSING(path);
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    auto image = DecodeBytes(bytes, CXIMAGE_FORMAT_PGX);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    ASSERT_EQ(image->GetWidth(), 128u);
    ASSERT_EQ(image->GetHeight(), 128u);
    // Everything before the last 128 × 128 one-byte samples counts as header, so no header parsing
    // is needed.
    const size_t header = bytes.size() - 128 * 128;
    // Decoded row y must equal the file's row y byte for byte.
    for (uint32_t y = 0; y < 128; ++y)
        ASSERT_EQ(0, std::memcmp(image->GetRow(y), bytes.data() + header + y * 128, 128))
            << "row " << y;
}

struct FailureCase {
    const char *name;
    std::string bytes;
};

class PgxFailures : public testing::TestWithParam<FailureCase> {};

// Every damaged input must leave the image invalid with the same generic load text, whatever the
// fault.
TEST_P(PgxFailures, FailWithLoadText) {
    auto image = DecodeBytes(Bytes(GetParam().bytes), CXIMAGE_FORMAT_PGX);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), kLoadText);
}

std::string FailureCaseName(const testing::TestParamInfo<FailureCase> &info) {
    return info.param.name;
}

// These literals hold no zero bytes, so plain construction keeps them whole. SamplesMissing needs
// 4 × 4 two-byte samples, 32 bytes, but gives 3.
INSTANTIATE_TEST_SUITE_P(
    Damaged, PgxFailures,
    testing::Values(FailureCase{"UnknownByteOrder", "PG XY 8 1 1\n\x01"},
                    FailureCase{"DepthZero", "PG ML 0 1 1\n\x01"},
                    FailureCase{"DepthAbove32", "PG ML 33 1 1\n\x01\x01\x01\x01\x01"},
                    FailureCase{"MissingHeight", "PG ML 8 1\n"},
                    FailureCase{"SamplesMissing", "PG ML 16 4 4\n\x01\x02\x03"},
                    FailureCase{"HugeSizeLittleData", "PG ML 8 4000000000 4000000000\n\x01"}),
    FailureCaseName);

} // namespace
