// Sun raster decoding through the JPEG 2000 family decoder: the suites' files against
// their reference pictures, and hand-made files for the run-length escape rules, the
// colour orders of each type and depth, colour maps and damaged headers.
#include <gtest/gtest.h>

#include <QImage>

#include "jasper_family_test_support.h"

namespace {

using jaspertest::DecodeBytes;
using jaspertest::kLoadText;
using jaspertest::Rgb;

// A suite file, the PNG picture Qt reads as its reference, and the expected bit depth; pixels must
// match exactly.
struct SuiteCase {
    const char *file;
    const char *reference;
    uint32_t bpp;
};

class RasSuite : public testing::TestWithParam<SuiteCase> {};

TEST_P(RasSuite, MatchesReference) {
    const SuiteCase &c = GetParam();
    JASPER_DECODE_SUITE_FILE(image, c.file, CXIMAGE_FORMAT_RAS);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    EXPECT_EQ(image->GetBpp(), c.bpp);
    // Every row names its own reference, so unlike the anymap suite there is no fallback to the
    // file itself.
    QImage reference(QString::fromStdString(testsupport::TestDataPath(c.reference).string()));
    jaspertest::ExpectMatches(*image, reference, 0, c.file);
}

// The 16-colour palette file still decodes to 8 bits, as do the grey and 8-bit palette files. The
// pillow file is judged against pillow's PNG of the same picture.
INSTANTIATE_TEST_SUITE_P(
    Files, RasSuite,
    testing::Values(
        SuiteCase{"kimageformats/ras/rgb-gimp-2.10-1bit.ras",
                  "kimageformats/ras/rgb-gimp-2.10-1bit.png", 1},
        SuiteCase{"kimageformats/ras/rgb-gimp-2.10-gray.ras",
                  "kimageformats/ras/rgb-gimp-2.10-gray.png", 8},
        SuiteCase{"kimageformats/ras/rgb-gimp-2.10-pal16.ras",
                  "kimageformats/ras/rgb-gimp-2.10-pal16.png", 8},
        SuiteCase{"kimageformats/ras/rgb-gimp-2.8.10-standard.ras",
                  "kimageformats/ras/rgb-gimp-2.8.10-standard.png", 24},
        SuiteCase{"kimageformats/ras/rgb24.ras", "kimageformats/ras/rgb24.png", 24},
        SuiteCase{"kimageformats/ras/rle_1bit.ras", "kimageformats/ras/rle_1bit.png", 1},
        SuiteCase{"kimageformats/ras/rle_24bit.ras", "kimageformats/ras/rle_24bit.png", 24},
        SuiteCase{"kimageformats/ras/rle_pal8bit.ras", "kimageformats/ras/rle_pal8bit.png", 8},
        SuiteCase{"pillow/sunras/hopper.ras", "pillow/png/hopper.png", 24}));

TEST(RasDecoder, PillowOneBitRunLengthFileKeepsOneBit) {
    JASPER_DECODE_SUITE_FILE(image, "pillow/sunras/sunraster.im1", CXIMAGE_FORMAT_RAS);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    EXPECT_EQ(image->GetWidth(), 640u);
    EXPECT_EQ(image->GetHeight(), 400u);
    EXPECT_EQ(image->GetBpp(), 1u);
    // Without a colour map a set bit is black.
    EXPECT_EQ(Rgb(image->GetPaletteColor(1)), 0x000000u);
    // A clear bit is white, so index 0 is the lighter entry.
    EXPECT_EQ(Rgb(image->GetPaletteColor(0)), 0xFFFFFFu);
}

// A Sun raster file: header words, colour map, pixel bytes.
std::vector<uint8_t> Raster(uint32_t width, uint32_t height, uint32_t depth, uint32_t type,
                            const std::vector<uint8_t> &map, const std::vector<uint8_t> &pixels,
                            uint32_t mapType = 1) {
    // Eight big-endian 32-bit words: magic, width, height, depth, pixel data length, type, map
    // type and map length. The map type is written as 0 whenever `map` is empty, whatever
    // `mapType` says, and these 32 header bytes precede the map.
    const uint32_t words[8] = {0x59A66A95u,
                               width,
                               height,
                               depth,
                               static_cast<uint32_t>(pixels.size()),
                               type,
                               map.empty() ? 0u : mapType,
                               static_cast<uint32_t>(map.size())};
    std::vector<uint8_t> out;
    // Shifts of 24, 16, 8 and 0 write each word most significant byte first; for example, width 2
    // becomes 00 00 00 02.
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(w >> shift));
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// A generated file and its expected picture, with `rgb` indexed y × width + x.
struct PixelCase {
    const char *name;
    std::vector<uint8_t> file;
    uint32_t width, height, bpp;
    std::vector<uint32_t> rgb;
};

class RasPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(RasPixels, DecodesAsWritten) {
    const PixelCase &c = GetParam();
    auto image = DecodeBytes(c.file, CXIMAGE_FORMAT_RAS);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    ASSERT_EQ(image->GetWidth(), c.width);
    ASSERT_EQ(image->GetHeight(), c.height);
    EXPECT_EQ(image->GetBpp(), c.bpp);
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x)
            EXPECT_EQ(Rgb(image->GetPixelColor(x, y)), c.rgb[y * c.width + x])
                << "pixel " << x << "," << y;
}

std::string PixelCaseName(const testing::TestParamInfo<PixelCase> &info) {
    return info.param.name;
}

// Greys 0x00..0xFF as an 8-bit file without a map shows them.
constexpr uint32_t G(uint8_t v) {
    // Copies the byte into all three channels; for example, 0x80 gives 0x808080.
    return v * 0x010101u;
}

// The 6-byte colour map holds two entries per plane, so index 1 takes red 20, green 40 and blue 60
// (0x14283C), and index 0 gives 0x0A1E32. 32-bit pixels drop their first byte, 0xEE. The run 0x80
// 0x04 0x11 gives five 0x11: three finish row 0 after the lone 0x80, and two start row 1. The
// one-bit rows 0xA0 and 0x40 read black-white-black and white-black-white, each followed by an
// unshown pad byte 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RasPixels,
    testing::Values(
        // 24 bits, standard type: blue, green, red; 2 pixels = 6 bytes, already even.
        PixelCase{"StandardIsBgr",
                  Raster(2, 1, 24, 1, {}, {1, 2, 3, 4, 5, 6}),
                  2,
                  1,
                  24,
                  {0x030201, 0x060504}},
        // RGB type: red first; 1 pixel = 3 bytes padded to 4.
        PixelCase{"RgbTypeIsRgbAndRowsPadTo16Bits",
                  Raster(1, 2, 24, 3, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
                  1,
                  2,
                  24,
                  {0x010203, 0x040506}},
        PixelCase{"ThirtyTwoBitsDropThePadByte",
                  Raster(1, 1, 32, 1, {}, {0xEE, 1, 2, 3}),
                  1,
                  1,
                  24,
                  {0x030201}},
        PixelCase{
            "ThirtyTwoBitsRgbType", Raster(1, 1, 32, 3, {}, {0xEE, 1, 2, 3}), 1, 1, 24, {0x010203}},
        // Map of 2 entries as three planes: reds, greens, blues.
        PixelCase{"ColourMapPlanes",
                  Raster(2, 1, 8, 1, {10, 20, 30, 40, 50, 60}, {1, 0}),
                  2,
                  1,
                  8,
                  {0x14283C, 0x0A1E32}},
        PixelCase{"EightBitsWithoutMapAreGrey",
                  Raster(3, 1, 8, 1, {}, {0, 0x80, 0xFF, 0}),
                  3,
                  1,
                  8,
                  {G(0), G(0x80), G(0xFF)}},
        // 0x80 0x00 is one 0x80; 0x80 2 v is three v; runs cross row ends.
        PixelCase{"RunLengthEscapes",
                  Raster(4, 2, 8, 2, {}, {0x80, 0x00, 0x80, 0x04, 0x11, 0x22, 0x33}),
                  4,
                  2,
                  8,
                  {G(0x80), G(0x11), G(0x11), G(0x11), G(0x11), G(0x11), G(0x22), G(0x33)}},
        PixelCase{"OneBitRowsPadTo16Bits",
                  Raster(3, 2, 1, 1, {}, {0xA0, 0xFF, 0x40, 0xFF}),
                  3,
                  2,
                  1,
                  {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}}),
    PixelCaseName);

// A damaged file that must be refused with kLoadText.
struct FailureCase {
    const char *name;
    std::vector<uint8_t> file;
};

class RasFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(RasFailures, FailWithLoadText) {
    auto image = DecodeBytes(GetParam().file, CXIMAGE_FORMAT_RAS);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), kLoadText);
}

std::string FailureCaseName(const testing::TestParamInfo<FailureCase> &info) {
    return info.param.name;
}

// HeaderCut stops after 8 of the 32 header bytes. 771 map bytes make 257 entries per plane.
// RowsMissing needs 16 bytes for four rows of 4 and gets 8. RunCutAfterEscape ends after the
// count, with no value. RunsEndBeforeImage covers 5 of 16 pixels. The last case claims 60000 ×
// 60000 24-bit pixels from one 256-pixel run.
INSTANTIATE_TEST_SUITE_P(
    Damaged, RasFailures,
    testing::Values(FailureCase{"HeaderCut", {0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1}},
                    FailureCase{"DepthFour", Raster(2, 1, 4, 1, {}, {0x12, 0})},
                    FailureCase{"UnknownType", Raster(1, 1, 8, 4, {}, {0, 0})},
                    FailureCase{"MapLongerThanFile",
                                [] {
                                    // The map-length word is bytes 28 to 31, so f[31] sets its low
                                    // byte. The map type stays 0, and the pixel-length word still
                                    // says 2.
                                    auto f = Raster(1, 1, 8, 1, {}, {0, 0});
                                    f[31] = 0x40; // colour map length 64, file has 2 bytes
                                    return f;
                                }()},
                    FailureCase{"RgbMapOver256Entries",
                                Raster(1, 1, 8, 1, std::vector<uint8_t>(771, 0), {0, 0})},
                    FailureCase{"RowsMissing", Raster(4, 4, 8, 1, {}, {1, 2, 3, 4, 5, 6, 7, 8})},
                    FailureCase{"RunCutAfterEscape", Raster(4, 1, 8, 2, {}, {0x80, 0x03})},
                    FailureCase{"RunsEndBeforeImage", Raster(4, 4, 8, 2, {}, {0x80, 0x04, 0x11})},
                    FailureCase{"HugeRunLengthSizeLittleData",
                                Raster(60000, 60000, 24, 2, {}, {0x80, 0xFF, 0x00})}),
    FailureCaseName);

} // namespace
