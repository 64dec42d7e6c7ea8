// The icon and cursor decoder: the suites' icons against their reference pictures (mask
// and alpha included), the hostile ones refused quickly with a text, generated icons for
// the mask, 32-bit alpha, entry selection and directory checks, and content detection.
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

bool DecodeBytes(CxImage &image, const std::vector<uint8_t> &bytes,
                 uint32_t type = CXIMAGE_FORMAT_ICO, uint32_t frame = 0) {
    return image.Decode(bytes.data(), bytes.size(), type, frame);
}

// PNG entries go through the PNG decoder; skip their checks while it cannot decode.
bool PngDecoderWorks() {
    const auto path = TestDataPath("sdl_image/sample.png");
    if (!std::filesystem::exists(path))
        return false;
    const auto bytes = ReadBytes(path);
    CxImage image;
    return imaging::DecodePng(image, bytes.data(), bytes.size(), 0);
}

struct ReferenceCase {
    const char *file;
    const char *reference;
    bool pngEntry = false;
    bool compareAlpha = true;
};

class IcoSuite : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(IcoSuite, MatchesReference) {
    const auto path = TestDataPath(GetParam().file);
    const auto refPath = TestDataPath(GetParam().reference);
    SKIP_IF_MISSING(path);
    SKIP_IF_MISSING(refPath);
    if (GetParam().pngEntry && !PngDecoderWorks())
        GTEST_SKIP() << "the PNG decoder is not available";
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, ReadBytes(path))) << image.GetLastError();
    EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_ICO);
    QImage expected(QString::fromStdString(refPath.string()));
    ASSERT_FALSE(expected.isNull());
    auto diff = Compare(ToQImage(image), expected, 0, GetParam().compareAlpha);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differentPixels, 0u) << "peak " << diff.peak;
}

const ReferenceCase kSuiteFiles[] = {
    {"image-rs/ico/bmp-24bpp-mask.ico", "image-rs/ico-reference/bmp-24bpp-mask.ico.png"},
    {"image-rs/ico/bmp-32bpp-alpha.ico", "image-rs/ico-reference/bmp-32bpp-alpha.ico.png"},
    {"image-rs/ico/smile.ico", "image-rs/ico-reference/smile.ico.png"},
    {"image-rs/ico/two-entry-order-test.ico",
     "image-rs/ico-reference/two-entry-order-test.ico.png"},
    {"image-rs/ico/png-32bpp-alpha.ico", "image-rs/ico-reference/png-32bpp-alpha.ico.png", true},
    {"image-rs/ico/png_l8.ico", "image-rs/ico-reference/png_l8.ico.png", true},
    {"image-rs/ico/png_rgb8.ico", "image-rs/ico-reference/png_rgb8.ico.png", true},
    {"image-rs/ico/lenient-bpp.ico", "image-rs/ico-reference/lenient-bpp.ico.png", true},
    // The reference is opaque; the icon's mask makes its corners transparent.
    {"sdl_image/sample.ico", "sdl_image/sample.png", false, false},
    {"sdl_image/sample.cur", "sdl_image/sample.png", false, false},
};
INSTANTIATE_TEST_SUITE_P(Files, IcoSuite, ::testing::ValuesIn(kSuiteFiles));

struct DecodeCase {
    const char *file;
    uint32_t width;
    uint32_t height;
    uint32_t bpp;
    bool pngEntry = false;
};

class IcoDecodes : public ::testing::TestWithParam<DecodeCase> {};

// Files without a reference of their own: the first entry's size and depth.
TEST_P(IcoDecodes, FirstEntryHasItsSizeAndDepth) {
    const auto path = TestDataPath(GetParam().file);
    SKIP_IF_MISSING(path);
    if (GetParam().pngEntry && !PngDecoderWorks())
        GTEST_SKIP() << "the PNG decoder is not available";
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, ReadBytes(path))) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), GetParam().width);
    EXPECT_EQ(image.GetHeight(), GetParam().height);
    EXPECT_EQ(image.GetBpp(), GetParam().bpp);
}

const DecodeCase kDecodeFiles[] = {
    {"pillow/ico/black_and_white.ico", 16, 16, 1},
    {"pillow/ico/deerstalker.cur", 32, 32, 24},
    {"pillow/ico/hopper.ico", 16, 16, 8},
    {"pillow/ico/hopper_256x256.ico", 256, 256, 24},
    {"pillow/ico/hopper_mask.ico", 16, 16, 1},
    // The directory says 16 x 32, the bitmap 16 x 16: the bitmap is believed.
    {"pillow/ico/hopper_unexpected.ico", 16, 16, 8},
    // The size field is too small to be one; the bitmap runs on to the end of the file.
    {"pillow/ico/mask_1.cur", 1, 4, 1},
    {"pillow/ico/mask_L.cur", 1, 4, 8},
    {"pillow/ico/python.ico", 16, 16, 24},
    {"pillow/ico/hopper_draw.ico", 16, 16, 24, true},
    {"pillow/ico/pillow.ico", 256, 256, 24, true},
    {"image-rs/ico/bmp-32bpp-conflicting-and-mask.ico", 16, 16, 24},
    {"image-rs/ico/bmp_v5_with_icc.ico", 127, 64, 24},
    {"image-rs/ico/multiple_entries_with_different_bit_depth.ico", 32, 32, 4},
    // The mask after the 32-bit pixels is cut short; alpha already gives transparency.
    {"image-rs/ico/truncated_mask_32bpp.ico", 64, 64, 24},
    {"libgdiplus/test.ico", 256, 256, 8},
    {"libgdiplus/test3.ico", 32, 32, 24},
};
INSTANTIATE_TEST_SUITE_P(Files, IcoDecodes, ::testing::ValuesIn(kDecodeFiles));

// Pillow's own expectations for its cursor: alpha from the 32-bit pixels.
TEST(IcoSuite, CursorAlphaComesFromItsPixels) {
    const auto path = TestDataPath("pillow/ico/deerstalker.cur");
    SKIP_IF_MISSING(path);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, ReadBytes(path))) << image.GetLastError();
    const QImage shown = ToQImage(image);
    EXPECT_EQ(shown.pixelColor(10, 1).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(11, 1), QColor(253, 254, 254, 1));
    EXPECT_EQ(shown.pixelColor(16, 16), QColor(84, 87, 86, 255));
}

struct RefusedCase {
    const char *file;
    const char *text;
};

class IcoRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(IcoRefused, FailsWithText) {
    const auto path = TestDataPath(GetParam().file);
    SKIP_IF_MISSING(path);
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, ReadBytes(path)));
    EXPECT_FALSE(image.IsValid());
    EXPECT_STREQ(image.GetLastError(), GetParam().text);
}

const RefusedCase kRefusedFiles[] = {
    {"pillow/ico/no_cursors.cur", "Not an icon file"},
    // 65535 x 65535 claimed in 198 bytes: refused before any pixels are allocated.
    {"pillow/ico/decompression_bomb.ico", kCreateNoMemoryText},
    // The directory's size holds half the bitmap.
    {"image-rs/bad/Bad_smile-incorrect-image-length.ico", "Corrupted icon file"},
    {"image-rs/regression/crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico",
     "Corrupted icon file"},
    {"image-rs/regression/oom-ff076e7064c13ec1f8e2c5bbbfb7a77a08db2361.ico", "Corrupted icon file"},
};
INSTANTIATE_TEST_SUITE_P(Files, IcoRefused, ::testing::ValuesIn(kRefusedFiles));

TEST(IcoSuite, FuzzCasesNeverCrash) {
    const auto path =
        TestDataPath("image-rs/regression/oom-0d0085eb7f66ea55d9119206235cd29e089b9140.ico");
    SKIP_IF_MISSING(path);
    CxImage image;
    if (!DecodeBytes(image, ReadBytes(path))) {
        EXPECT_STRNE(image.GetLastError(), "");
    }
}

// ----- generated icons -----------------------------------------------------------------

void PutLe16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t> &out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// The bitmap of one icon entry: header (height doubled), palette, XOR rows, AND rows.
std::vector<uint8_t> IconBitmap(uint32_t width, uint32_t height, uint16_t bitCount,
                                const std::vector<uint32_t> &palette,
                                const std::vector<uint8_t> &xorRows,
                                const std::vector<uint8_t> &andRows) {
    std::vector<uint8_t> out;
    PutLe32(out, 40);
    PutLe32(out, width);
    PutLe32(out, height * 2);
    PutLe16(out, 1);
    PutLe16(out, bitCount);
    for (int i = 0; i < 4; ++i)
        PutLe32(out, 0);
    PutLe32(out, static_cast<uint32_t>(palette.size()));
    PutLe32(out, 0);
    for (uint32_t colour : palette)
        PutLe32(out, colour);
    out.insert(out.end(), xorRows.begin(), xorRows.end());
    out.insert(out.end(), andRows.begin(), andRows.end());
    return out;
}

// An icon file holding the given entries, each described in the directory as it is.
std::vector<uint8_t> IconFile(const std::vector<std::vector<uint8_t>> &entries, uint16_t type = 1) {
    std::vector<uint8_t> out;
    PutLe16(out, 0);
    PutLe16(out, type);
    PutLe16(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const auto &entry : entries) {
        out.insert(out.end(), {2, 2, 0, 0});
        PutLe16(out, 1);
        PutLe16(out, 1);
        PutLe32(out, static_cast<uint32_t>(entry.size()));
        PutLe32(out, offset);
        offset += static_cast<uint32_t>(entry.size());
    }
    for (const auto &entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

// A 2 x 2 1-bit icon: colours white/red, XOR rows bottom-up 10 / 01, mask bits 01 / 00.
std::vector<uint8_t> TwoByTwoIcon() {
    return IconBitmap(2, 2, 1, {0xFFFFFF, 0xFF0000}, {0x80, 0, 0, 0, 0x40, 0, 0, 0},
                      {0x40, 0, 0, 0, 0x00, 0, 0, 0});
}

TEST(IcoGenerated, MaskBitsBecomeTransparentPixelsAndColoursStayExact) {
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, IconFile({TwoByTwoIcon()}))) << image.GetLastError();
    ASSERT_EQ(image.GetBpp(), 1u);
    EXPECT_EQ(image.GetPixelIndex(0, 1), 1); // bottom row first in the file
    EXPECT_EQ(image.GetPixelIndex(1, 0), 1);
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 255);
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbGreen, 0);
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(1)[1], 0);
    EXPECT_EQ(image.AlphaGetRow(1)[0], 255);
    EXPECT_EQ(image.AlphaGetRow(0)[0], 255);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 255);
    EXPECT_EQ(image.GetNumFrames(), 1u);
}

TEST(IcoGenerated, AllClearMaskLeavesNoAlpha) {
    CxImage image;
    auto bitmap =
        IconBitmap(2, 2, 1, {0, 0xFFFFFF}, std::vector<uint8_t>(8, 0), std::vector<uint8_t>(8, 0));
    ASSERT_TRUE(DecodeBytes(image, IconFile({bitmap}))) << image.GetLastError();
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(IcoGenerated, ThirtyTwoBitAlphaWinsOverTheMaskUnlessItIsAllZero) {
    const std::vector<uint8_t> mask = {0xC0, 0, 0, 0}; // both pixels masked
    auto withAlpha = IconBitmap(2, 1, 32, {}, {1, 2, 3, 200, 4, 5, 6, 255}, mask);
    auto zeroAlpha = IconBitmap(2, 1, 32, {}, {1, 2, 3, 0, 4, 5, 6, 0}, mask);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, IconFile({withAlpha}))) << image.GetLastError();
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 200);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 255);
    ASSERT_TRUE(DecodeBytes(image, IconFile({zeroAlpha}))) << image.GetLastError();
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 0);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 0);
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 6);
}

TEST(IcoGenerated, FrameSelectsTheEntryAndTheCountIsKept) {
    auto second = IconBitmap(3, 1, 8, {0x112233, 0x445566}, {1, 0, 1, 0}, {0, 0, 0, 0});
    const auto file = IconFile({TwoByTwoIcon(), second});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, file, CXIMAGE_FORMAT_ICO, 1)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(image.GetNumFrames(), 2u);
    EXPECT_FALSE(imaging::DecodeIco(image, file.data(), file.size(), 2));
    EXPECT_STREQ(image.GetLastError(), "Icon image not present");
}

TEST(IcoGenerated, FailuresGiveTheirTexts) {
    auto outside = IconFile({TwoByTwoIcon()});
    outside[18] = 0xF0; // the entry's offset now points past the end of the file
    auto tooLong = IconFile({TwoByTwoIcon()});
    tooLong[14] = 0xFF; // the entry's size runs past the end of the file
    auto intoDirectory = IconFile({TwoByTwoIcon()});
    intoDirectory[18] = 4;
    auto badType = IconFile({TwoByTwoIcon()}, 3);
    auto shortDirectory = IconFile({TwoByTwoIcon()});
    shortDirectory[4] = 200; // 200 entries claimed
    auto badHeader = IconFile({TwoByTwoIcon()});
    badHeader[22] = 41; // the bitmap's header size
    const std::string text = "Some notes, not an icon.\n";
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *text;
    };
    const Case cases[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "Not an icon file"},
        {"too short", {0, 0, 1}, "Not an icon file"},
        {"type 3", badType, "Not an icon file"},
        {"entry outside the file", outside, "Corrupted icon file"},
        {"entry longer than the file", tooLong, "Corrupted icon file"},
        {"entry inside the directory", intoDirectory, "Corrupted icon file"},
        {"directory longer than the file", shortDirectory, "Corrupted icon file"},
        {"bitmap header of no known size", badHeader, "Corrupted icon file"},
    };
    for (const Case &c : cases) {
        CxImage image;
        EXPECT_FALSE(DecodeBytes(image, c.bytes)) << c.name;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.name;
    }
}

// ----- content detection -------------------------------------------------------------

TEST(IcoDetection, FoundUnderNoCodeAndUnderAWrongOne) {
    for (const char *file : {"sdl_image/sample.ico", "sdl_image/sample.cur"}) {
        const auto path = TestDataPath(file);
        SKIP_IF_MISSING(path);
        const auto bytes = ReadBytes(path);
        for (uint32_t code : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_BMP},
                              uint32_t{CXIMAGE_FORMAT_WBMP}}) {
            CxImage image;
            ASSERT_TRUE(DecodeBytes(image, bytes, code)) << file << " " << code;
            EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_ICO);
        }
    }
}

TEST(IcoDetection, TextFileGivesTheIconTextUnderItsCode) {
    const std::string text = "a list of things to scan\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, bytes, CXIMAGE_FORMAT_ICO));
    EXPECT_STREQ(image.GetLastError(), "Not an icon file");
}

// Icons are tried third during detection: no file of another format in the suites may
// pass for one.
TEST(IcoDetection, NoOtherFormatsFilePassesForAnIcon) {
    const auto root = TestDataPath("");
    SKIP_IF_MISSING(root);
    size_t checked = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || extension == ".ico" || extension == ".cur")
            continue;
        const auto bytes = ReadBytes(entry.path());
        CxImage image;
        EXPECT_FALSE(imaging::DecodeIco(image, bytes.data(), bytes.size(), 0)) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 1000u);
}

} // namespace
