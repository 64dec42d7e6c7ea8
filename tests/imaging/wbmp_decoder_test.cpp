// The WBMP decoder: the suite files against their reference pictures, generated files for
// the multi-byte integers, polarity and every failure text, and the detection rule that
// keeps every other suite file (and text) from passing for a WBMP.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::Compare;
using testsupport::ReadBytes;
using testsupport::TestDataPath;
using testsupport::ToQImage;

// Defaults to the WBMP code. The detection tests pass other codes here.
bool DecodeBytes(CxImage &image, const std::vector<uint8_t> &bytes,
                 uint32_t type = CXIMAGE_FORMAT_WBMP) {
    return image.Decode(bytes.data(), bytes.size(), type);
}

struct ReferenceCase {
    const char *file;
    const char *reference;
    uint32_t width;
    uint32_t height;
};

class WbmpSuite : public ::testing::TestWithParam<ReferenceCase> {};

// Skips when either file is absent. Otherwise it checks depth, size and default resolution, then
// requires zero differing pixels against the PNG reference.
TEST_P(WbmpSuite, MatchesReference) {
    const auto path = TestDataPath(GetParam().file);
    const auto refPath = TestDataPath(GetParam().reference);
    SKIP_IF_MISSING(path);
    SKIP_IF_MISSING(refPath);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, ReadBytes(path))) << image.GetLastError();
    EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_WBMP);
    EXPECT_EQ(image.GetBpp(), 1u);
    EXPECT_EQ(image.GetWidth(), GetParam().width);
    EXPECT_EQ(image.GetHeight(), GetParam().height);
    EXPECT_EQ(image.GetXDPI(), kDefaultDpi);
    QImage expected(QString::fromStdString(refPath.string()));
    ASSERT_FALSE(expected.isNull());
    auto diff = Compare(ToQImage(image), expected);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differentPixels, 0u);
}

const ReferenceCase kSuiteFiles[] = {
    {"image-extras/wbmp/shane_face.wbmp", "image-extras/wbmp/shane_face.png", 100, 100},
    {"image-extras/wbmp/shane_house.wbmp", "image-extras/wbmp/shane_house.png", 100, 100},
    {"derived/wbmp/hopper_1bit_128x128.wbmp", "derived/wbmp/hopper_1bit_128x128.png", 128, 128},
    // One byte follows the last row.
    {"wbmp-rs/sample_640x426.wbmp", "derived/wbmp/sample_640x426.png", 640, 426},
};
INSTANTIATE_TEST_SUITE_P(Files, WbmpSuite, ::testing::ValuesIn(kSuiteFiles));

// A type-0 WBMP header with the given multi-byte integers, then `data`.
std::vector<uint8_t> Wbmp(std::vector<uint8_t> widthBytes, std::vector<uint8_t> heightBytes,
                          std::vector<uint8_t> data) {
    // Starts with type 0 and a second byte of 0. The "extension headers" case shows a set high bit
    // in that second byte is rejected.
    std::vector<uint8_t> out = {0, 0};
    out.insert(out.end(), widthBytes.begin(), widthBytes.end());
    out.insert(out.end(), heightBytes.begin(), heightBytes.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A width of 10 takes two bytes per row. 0xA0 sets pixels 0 and 2, and in the second byte 0x40
// sets pixel 9. Row 2's 0xC0 sets pixels 8 and 9, and set bits decode as white.
TEST(WbmpGenerated, SetBitsAreWhiteAndRowsAreWholeBytes) {
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, Wbmp({10}, {2}, {0xA0, 0x40, 0x00, 0xC0})))
        << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), 10u);
    const uint8_t expected[2][10] = {{1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y);
            EXPECT_EQ(c.rgbRed, expected[y][x] ? 255 : 0) << x << "," << y;
            // Red equal to blue confirms the pixels decode as grey levels.
            EXPECT_EQ(c.rgbRed, c.rgbBlue);
        }
}

TEST(WbmpGenerated, MultiByteIntegersCarrySevenBitsPerByte) {
    // 200 = 1 * 128 + 72; 3 = 0 * 128 + 3 written in the long form.
    std::vector<uint8_t> rows(25 * 3, 0);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, Wbmp({0x81, 0x48}, {0x80, 0x03}, rows))) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 200u);
    EXPECT_EQ(image.GetHeight(), 3u);
}

TEST(WbmpGenerated, FailuresGiveTheirTexts) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *text;
    };
    const std::string text = "Hello, these are notes.\n";
    // "text" starts with 'H', a nonzero type byte, so it fails as unsupported. "rows missing"
    // gives 3 of the 4 bytes that 16x2 needs. "too wide" encodes (1<<7)<<14 = 2^21, and its 2^18
    // data bytes are exactly one row, so only Create can refuse it.
    const Case cases[] = {
        {"empty", {}, "Not a WBMP"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "Unsupported WBMP type"},
        {"type 2", {2, 0, 1, 1, 0}, "Unsupported WBMP type"},
        {"extension headers", {0, 0x80, 1, 1, 0}, "Not a WBMP"},
        {"header cut off", {0, 0, 0x81}, "Not a WBMP"},
        {"integer of five bytes", {0, 0, 0x81, 0x80, 0x80, 0x80, 0x00, 1, 0}, "Not a WBMP"},
        {"zero height", {0, 0, 8, 0}, "Not a WBMP"},
        {"rows missing", Wbmp({16}, {2}, {0, 0, 0}), "Corrupted WBMP"},
        {"more than a row after the rows", Wbmp({16}, {1}, {0, 0, 0, 0}), "Not a WBMP"},
        {"four bytes after the rows", Wbmp({64}, {1}, std::vector<uint8_t>(12, 0)), "Not a WBMP"},
        // 2^21 pixels wide: beyond what the image object holds.
        {"too wide", Wbmp({0x81, 0x80, 0x80, 0x00}, {1}, std::vector<uint8_t>(1 << 18, 0)),
         "WBMP Create failed"},
    };
    // Each case uses a fresh image, and the error text must match exactly.
    for (const Case &c : cases) {
        CxImage image;
        EXPECT_FALSE(DecodeBytes(image, c.bytes)) << c.name;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.name;
    }
}

// 16x1 needs two bytes, so the third is the single trailing byte accepted. The failure cases
// reject 2 and 4 extra bytes.
TEST(WbmpGenerated, APaddingByteAfterTheRowsIsAccepted) {
    CxImage image;
    EXPECT_TRUE(DecodeBytes(image, Wbmp({16}, {1}, {0xFF, 0x00, 0x00}))) << image.GetLastError();
}

// ----- content detection -------------------------------------------------------------

TEST(WbmpDetection, FoundUnderNoCodeAndUnderAWrongOne) {
    const auto path = TestDataPath("image-extras/wbmp/shane_face.wbmp");
    SKIP_IF_MISSING(path);
    const auto bytes = ReadBytes(path);
    // Neither no code nor the wrong code BMP or TGA prevents the content from being recognised as
    // WBMP.
    for (uint32_t code : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_BMP},
                          uint32_t{CXIMAGE_FORMAT_TGA}}) {
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, bytes, code)) << code << ": " << image.GetLastError();
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_WBMP) << code;
    }
}

// The rule that stands in for a signature: no file of another format in the suites
// passes for a WBMP.
TEST(WbmpDetection, NoOtherFormatsFilePassesForAWbmp) {
    const auto root = TestDataPath("");
    SKIP_IF_MISSING(root);
    size_t checked = 0;
    // Every non-.wbmp file under the test data is offered to DecodeWbmp directly, and each one
    // must be refused.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".wbmp")
            continue;
        const auto bytes = ReadBytes(entry.path());
        CxImage image;
        EXPECT_FALSE(imaging::DecodeWbmp(image, bytes.data(), bytes.size(), 0)) << entry.path();
        ++checked;
    }
    // Requiring more than 1000 files shows the walk really covered the suites rather than an empty
    // directory.
    EXPECT_GT(checked, 1000u);
}

} // namespace
