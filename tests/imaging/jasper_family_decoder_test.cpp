// The JPEG 2000 family decoder as the five type codes 11 to 15 and content detection see
// it: every one of its formats opens under each of the five codes, under code 0 and under
// another format's code; what is none of its formats gets its text; other formats' files
// are left to their own decoders.
#include <gtest/gtest.h>

#include "jasper_family_test_support.h"

namespace {

using jaspertest::Bytes;
using jaspertest::DecodeBytes;
using jaspertest::kLoadText;

constexpr uint32_t kFamilyCodes[] = {CXIMAGE_FORMAT_JP2, CXIMAGE_FORMAT_JPC, CXIMAGE_FORMAT_PGX,
                                     CXIMAGE_FORMAT_PNM, CXIMAGE_FORMAT_RAS};

struct FamilyFile {
    const char *file;
    uint32_t width, height, bpp;
};

class FamilyDetection : public testing::TestWithParam<FamilyFile> {};

TEST_P(FamilyDetection, OpensUnderEveryFamilyCodeCodeZeroAndAForeignCode) {
    const FamilyFile &f = GetParam();
    const auto path = testsupport::TestDataPath(f.file);
    SKIP_IF_MISSING(path);
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    std::vector<uint32_t> codes(std::begin(kFamilyCodes), std::end(kFamilyCodes));
    codes.push_back(CXIMAGE_FORMAT_UNKNOWN);
    codes.push_back(CXIMAGE_FORMAT_BMP);
    codes.push_back(CXIMAGE_FORMAT_TGA);
    for (uint32_t code : codes) {
        auto image = DecodeBytes(bytes, code);
        ASSERT_TRUE(image->IsValid()) << "code " << code << ": " << image->GetLastError();
        EXPECT_EQ(image->GetWidth(), f.width) << "code " << code;
        EXPECT_EQ(image->GetHeight(), f.height) << "code " << code;
        EXPECT_EQ(image->GetBpp(), f.bpp) << "code " << code;
        EXPECT_STREQ(image->GetLastError(), "") << "code " << code;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FamilyDetection,
    testing::Values(FamilyFile{"kimageformats/jp2/testcard_rgb.jp2", 256, 256, 24},
                    FamilyFile{"openjpeg-data/j2k/p0_01.j2k", 128, 128, 8},
                    FamilyFile{"openjpeg-data/j2k-reference-pgx/c1p0_12_0.pgx", 3, 5, 8},
                    FamilyFile{"sdl_image/sample.pnm", 23, 42, 24},
                    FamilyFile{"image-rs/pbm/narrow.pbm", 1, 9, 1},
                    FamilyFile{"pillow/pnm/hopper_8bit.pgm", 128, 128, 8},
                    FamilyFile{"kimageformats/ras/rgb24.ras", 70, 46, 24}));

TEST(FamilyDetection, TextFileGivesTheFamilyTextUnderEachCode) {
    const std::vector<uint8_t> text = Bytes("These are notes, not a picture.\n");
    for (uint32_t code : kFamilyCodes) {
        auto image = DecodeBytes(text, code);
        EXPECT_FALSE(image->IsValid());
        EXPECT_STREQ(image->GetLastError(), kLoadText) << "code " << code;
    }
    auto image = DecodeBytes(text, CXIMAGE_FORMAT_UNKNOWN);
    EXPECT_STREQ(image->GetLastError(), kUnknownFormatText);
}

TEST(FamilyDetection, EmptyAndTinyInputsGiveTheFamilyText) {
    for (const std::string &bytes : {std::string(), std::string("P"), std::string("P5"),
                                     std::string("PG"), std::string("\xFF\x4F", 2)}) {
        auto image = DecodeBytes(Bytes(bytes), CXIMAGE_FORMAT_PNM);
        EXPECT_FALSE(image->IsValid());
        EXPECT_STREQ(image->GetLastError(), kLoadText) << bytes.size() << " bytes";
    }
}

// Files of other formats under a family code: the family decoder must not take them, so
// they reach their own decoder through detection (and keep its type).
class ForeignFiles : public testing::TestWithParam<std::pair<const char *, uint32_t>> {};

TEST_P(ForeignFiles, ReachTheirOwnDecoder) {
    const auto &[file, type] = GetParam();
    const auto path = testsupport::TestDataPath(file);
    SKIP_IF_MISSING(path);
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    auto own = DecodeBytes(bytes, type);
    if (!own->IsValid())
        GTEST_SKIP() << "its own decoder does not read it yet: " << own->GetLastError();
    auto image = DecodeBytes(bytes, CXIMAGE_FORMAT_PNM);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    EXPECT_EQ(image->GetType(), type);
    EXPECT_EQ(image->GetWidth(), own->GetWidth());
}

INSTANTIATE_TEST_SUITE_P(
    Suites, ForeignFiles,
    testing::Values(
        // A PNG named .pbm: "Portable Bitmap" files come here through detection.
        std::pair<const char *, uint32_t>{"pillow/pnm/courB08.pbm", CXIMAGE_FORMAT_PNG},
        std::pair<const char *, uint32_t>{"sdl_image/sample.bmp", CXIMAGE_FORMAT_BMP},
        std::pair<const char *, uint32_t>{"sdl_image/sample.png", CXIMAGE_FORMAT_PNG},
        std::pair<const char *, uint32_t>{"sdl_image/sample.jpg", CXIMAGE_FORMAT_JPG},
        std::pair<const char *, uint32_t>{"sdl_image/palette.gif", CXIMAGE_FORMAT_GIF},
        std::pair<const char *, uint32_t>{"sdl_image/sample.tif", CXIMAGE_FORMAT_TIF},
        std::pair<const char *, uint32_t>{"sdl_image/sample.pcx", CXIMAGE_FORMAT_PCX},
        std::pair<const char *, uint32_t>{"sdl_image/sample.tga", CXIMAGE_FORMAT_TGA}));

} // namespace
