// The BMP decoder: bmpsuite (good files against their reference pictures, questionable
// files accepted or refused as chosen, bad files refused with a text), the BMPs of the
// other suites, small generated bitmaps for the header forms, run-length escapes and
// error texts, and content detection.
#include <cstring>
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

// Defaults the format code to BMP; the detection tests pass other codes to show the decoder is
// found by content.
bool DecodeBytes(CxImage &image, const std::vector<uint8_t> &bytes,
                 uint32_t type = CXIMAGE_FORMAT_BMP) {
    return image.Decode(bytes.data(), bytes.size(), type);
}

// Decodes `file` as a BMP and expects it to match `reference` pixel for pixel (each
// channel within `tolerance`; alpha only when `compareAlpha`).
void ExpectMatchesReference(const std::string &file, const std::string &reference,
                            int tolerance = 0, bool compareAlpha = true) {
    // Both the BMP file and its PNG reference must be present; if either is missing, the test is
    // skipped rather than failed.
    const auto path = TestDataPath(file);
    const auto refPath = TestDataPath(reference);
    SKIP_IF_MISSING(path);
    SKIP_IF_MISSING(refPath);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, ReadBytes(path))) << file << ": " << image.GetLastError();
    EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_BMP) << file;
    // The reference is loaded by Qt, and the decoded image goes through ToQImage so both are
    // compared in the same form.
    QImage expected(QString::fromStdString(refPath.string()));
    ASSERT_FALSE(expected.isNull()) << reference;
    // tolerance is the largest allowed difference per channel; peak, printed on failure, shows how
    // far off the worst pixel was.
    auto diff = Compare(ToQImage(image), expected, tolerance, compareAlpha);
    EXPECT_TRUE(diff.sameSize) << file;
    EXPECT_EQ(diff.differentPixels, 0u) << file << " peak " << diff.peak;
}

// tolerance and compareAlpha keep their defaults (exact match, alpha included) unless an entry
// sets them.
struct ReferenceCase {
    const char *file;
    const char *reference;
    int tolerance = 0;
    bool compareAlpha = true;
};

// ----- bmpsuite good files ------------------------------------------------------------

class BmpSuiteGood : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(BmpSuiteGood, MatchesReference) {
    ExpectMatchesReference(GetParam().file, GetParam().reference);
}

// Every file of g/ with the picture bmpsuite.html shows for it.
const ReferenceCase kGoodFiles[] = {
    {"bmpsuite/g/pal1.bmp", "bmpsuite/html/pal1.png"},
    {"bmpsuite/g/pal1wb.bmp", "bmpsuite/html/pal1.png"},
    {"bmpsuite/g/pal1bg.bmp", "bmpsuite/html/pal1bg.png"},
    {"bmpsuite/g/pal4.bmp", "bmpsuite/html/pal4.png"},
    {"bmpsuite/g/pal4gs.bmp", "bmpsuite/html/pal4gs.png"},
    {"bmpsuite/g/pal4rle.bmp", "bmpsuite/html/pal4.png"},
    {"bmpsuite/g/pal8.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8-0.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8gs.bmp", "bmpsuite/html/pal8gs.png"},
    {"bmpsuite/g/pal8rle.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8w126.bmp", "bmpsuite/html/pal8w126.png"},
    {"bmpsuite/g/pal8w125.bmp", "bmpsuite/html/pal8w125.png"},
    {"bmpsuite/g/pal8w124.bmp", "bmpsuite/html/pal8w124.png"},
    {"bmpsuite/g/pal8topdown.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8nonsquare.bmp", "bmpsuite/html/pal8nonsquare-e.png"},
    {"bmpsuite/g/pal8os2.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8v4.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8v5.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/rgb16.bmp", "bmpsuite/html/rgb16.png"},
    {"bmpsuite/g/rgb16bfdef.bmp", "bmpsuite/html/rgb16.png"},
    {"bmpsuite/g/rgb16-565.bmp", "bmpsuite/html/rgb16-565.png"},
    {"bmpsuite/g/rgb16-565pal.bmp", "bmpsuite/html/rgb16-565.png"},
    {"bmpsuite/g/rgb24.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb24pal.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb32.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb32bfdef.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb32bf.bmp", "bmpsuite/html/rgb24.png"},
};
INSTANTIATE_TEST_SUITE_P(Files, BmpSuiteGood, ::testing::ValuesIn(kGoodFiles));

// Only the count is compared: a .bmp added to g/ without a table entry changes the count of 27 and
// fails the test, but the file names are not checked.
TEST(BmpSuiteGood, TableCoversEveryFileOfTheFolder) {
    const auto folder = TestDataPath("bmpsuite/g");
    SKIP_IF_MISSING(folder);
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".bmp";
    EXPECT_EQ(files, std::size(kGoodFiles));
}

// ----- bmpsuite questionable files ----------------------------------------------------

// Accepted: these decode and match the picture the suite shows for them (for the RLE
// files with skipped pixels, the one that leaves them at colour 0).
const ReferenceCase kAcceptedQuestionable[] = {
    {"bmpsuite/q/pal1p1.bmp", "bmpsuite/html/pal1p1.png"},
    {"bmpsuite/q/pal2.bmp", "bmpsuite/html/pal2.png"},
    {"bmpsuite/q/pal2color.bmp", "bmpsuite/html/pal2color.png"},
    {"bmpsuite/q/pal4rletrns.bmp", "bmpsuite/html/pal4rletrns-0.png"},
    {"bmpsuite/q/pal4rlecut.bmp", "bmpsuite/html/pal4rlecut-0.png"},
    {"bmpsuite/q/pal8rletrns.bmp", "bmpsuite/html/pal8rletrns-0.png"},
    {"bmpsuite/q/pal8rlecut.bmp", "bmpsuite/html/pal8rlecut-0.png"},
    {"bmpsuite/q/pal8offs.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8oversizepal.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2-sz.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2-hs.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2sp.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2-16.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2-sz.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2-40sz.bmp", "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/rgb16faketrns.bmp", "bmpsuite/html/rgb16.png"},
    {"bmpsuite/q/rgb16-231.bmp", "bmpsuite/html/rgb16-231.png"},
    {"bmpsuite/q/rgb16-3103.bmp", "bmpsuite/html/rgb16-3103.png"},
    {"bmpsuite/q/rgba16-4444.bmp", "bmpsuite/html/rgba16-4444.png"},
    {"bmpsuite/q/rgba16-5551.bmp", "bmpsuite/html/rgba16-5551.png"},
    {"bmpsuite/q/rgba16-1924.bmp", "bmpsuite/html/rgba16-1924.png"},
    {"bmpsuite/q/rgb24largepal.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb24prof.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb24lprof.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb32h52.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb32-xbgr.bmp", "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb32fakealpha.bmp", "bmpsuite/html/rgb24.png"},
    // 11-bit channels: the reference keeps the source's 8-bit values, a few of which the
    // file's 11-bit samples round to the neighbouring value.
    {"bmpsuite/q/rgb32-111110.bmp", "bmpsuite/html/rgb24.png", 1},
    {"bmpsuite/q/rgb32-7187.bmp", "bmpsuite/html/rgb32-7187.png"},
    {"bmpsuite/q/rgba32-1.bmp", "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba32-2.bmp", "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba32-1010102.bmp", "bmpsuite/html/rgba32-1010102.png"},
    {"bmpsuite/q/rgba32-81284.bmp", "bmpsuite/html/rgba32-81284.png"},
    {"bmpsuite/q/rgba32-61754.bmp", "bmpsuite/html/rgba32-61754.png"},
    {"bmpsuite/q/rgba32abf.bmp", "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba32h56.bmp", "bmpsuite/html/rgba32.png"},
    {"bmpsuite/x/ba-bm.bmp", "bmpsuite/html/pal8.png"},
};

// Only the file, reference and tolerance of each entry are used here, so alpha is always compared.
class BmpSuiteAccepted : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(BmpSuiteAccepted, MatchesReference) {
    ExpectMatchesReference(GetParam().file, GetParam().reference, GetParam().tolerance);
}
INSTANTIATE_TEST_SUITE_P(Files, BmpSuiteAccepted, ::testing::ValuesIn(kAcceptedQuestionable));

struct RefusedCase {
    const char *file;
    const char *text;
};

class BmpRefused : public ::testing::TestWithParam<RefusedCase> {};

// A refusal must leave the image invalid and set the exact error text, not only make Decode return
// false.
TEST_P(BmpRefused, FailsWithText) {
    const auto path = TestDataPath(GetParam().file);
    SKIP_IF_MISSING(path);
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, ReadBytes(path))) << GetParam().file;
    EXPECT_FALSE(image.IsValid());
    EXPECT_STREQ(image.GetLastError(), GetParam().text) << GetParam().file;
}

// Refused questionable files: compressions this decoder does not implement, and
// 64-bit pixels.
const RefusedCase kRefusedQuestionable[] = {
    {"bmpsuite/q/pal1huffmsb.bmp", "compression type not supported"},
    {"bmpsuite/q/rgb24rle24.bmp", "compression type not supported"},
    {"bmpsuite/q/rgb24jpeg.bmp", "compression type not supported"},
    {"bmpsuite/q/rgb24png.bmp", "compression type not supported"},
    {"bmpsuite/q/rgba64.bmp", "Error reading BMP info"},
};
// The same BmpRefused test runs over this table and over kBadFiles, under the prefixes
// Questionable and Invalid.
INSTANTIATE_TEST_SUITE_P(Questionable, BmpRefused, ::testing::ValuesIn(kRefusedQuestionable));

TEST(BmpSuiteQuestionable, TablesCoverEveryFileOfTheFolder) {
    const auto folder = TestDataPath("bmpsuite/q");
    SKIP_IF_MISSING(folder);
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".bmp";
    // ba-bm.bmp, from x/, is in the accepted table too; rgb24prof2.bmp decodes without
    // matching (RecoverableFilesDecode).
    EXPECT_EQ(files, std::size(kAcceptedQuestionable) - 1 + std::size(kRefusedQuestionable) + 1);
}

// ----- invalid files --------------------------------------------------------------------

const RefusedCase kBadFiles[] = {
    {"bmpsuite/b/badbitcount.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badbitssize.bmp", "Error reading BMP info"},
    {"bmpsuite/b/baddens1.bmp", "Error reading BMP info"},
    {"bmpsuite/b/baddens2.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badfilesize.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badheadersize.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badpalettesize.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badplanes.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badrle.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badrle4.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badrle4bis.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badrle4ter.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badrlebis.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badrleter.bmp", "Error reading BMP info"},
    {"bmpsuite/b/badwidth.bmp", "Error reading BMP info"},
    {"bmpsuite/b/pal8badindex.bmp", "Error reading BMP info"},
    {"bmpsuite/b/reallybig.bmp", "Error reading BMP info"}, // file size field
    {"bmpsuite/b/rgb16-880.bmp", "Error reading BMP info"},
    {"bmpsuite/b/rletopdown.bmp", "Error reading BMP info"},
    {"bmpsuite/b/shortfile.bmp", "Error reading BMP info"},
    {"image-rs/bad/Bad_badbitcount.bmp", "Error reading BMP info"},
    {"image-rs/bad/Bad_clrsUsed.bmp", "Error reading BMP info"},
    {"image-rs/bad/Bad_height.bmp", kCreateNoMemoryText},
    {"image-rs/bad/Bad_reallybig.bmp", "Error reading BMP info"},
    {"image-rs/bad/Bad_shortfile.bmp", "Error reading BMP info"},
    {"image-rs/bad/Bad_unusual_extend_buffer_usage.bmp", "Error reading BMP info"},
    {"image-rs/bad/Bad_width.bmp", kCreateNoMemoryText},
    {"pillow/bmp/l2rgb_read.bmp", "Error reading BMP info"},
    {"pillow/bmp/mmap_error.bmp", "Error reading BMP info"},
};
// kBadFiles also lists files from image-rs and pillow, so the folder check below uses the 20 b/
// entries rather than the table size.
INSTANTIATE_TEST_SUITE_P(Invalid, BmpRefused, ::testing::ValuesIn(kBadFiles));

TEST(BmpSuiteBad, TableCoversEveryFileOfTheFolder) {
    const auto folder = TestDataPath("bmpsuite/b");
    SKIP_IF_MISSING(folder);
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".bmp";
    // 20 is the number of b/ entries in kBadFiles, from badbitcount.bmp to shortfile.bmp.
    EXPECT_EQ(files, 20u);
}

// ----- other suites -----------------------------------------------------------------------

const ReferenceCase kOtherSuites[] = {
    {"image-rs/bmp/Core_1_Bit.bmp", "image-rs/bmp-reference/Core_1_Bit.bmp.png"},
    {"image-rs/bmp/Core_4_Bit.bmp", "image-rs/bmp-reference/Core_4_Bit.bmp.png"},
    {"image-rs/bmp/Core_8_Bit.bmp", "image-rs/bmp-reference/Core_8_Bit.bmp.png"},
    {"image-rs/bmp/Info_1_Bit.bmp", "image-rs/bmp-reference/Info_1_Bit.bmp.png"},
    {"image-rs/bmp/Info_1_Bit_Top_Down.bmp", "image-rs/bmp-reference/Info_1_Bit_Top_Down.bmp.png"},
    {"image-rs/bmp/Info_4_Bit.bmp", "image-rs/bmp-reference/Info_4_Bit.bmp.png"},
    {"image-rs/bmp/Info_4_Bit_Top_Down.bmp", "image-rs/bmp-reference/Info_4_Bit_Top_Down.bmp.png"},
    {"image-rs/bmp/Info_8_Bit.bmp", "image-rs/bmp-reference/Info_8_Bit.bmp.png"},
    {"image-rs/bmp/Info_8_Bit_Top_Down.bmp", "image-rs/bmp-reference/Info_8_Bit_Top_Down.bmp.png"},
    {"image-rs/bmp/Info_A8_R8_G8_B8.bmp", "image-rs/bmp-reference/Info_A8_R8_G8_B8.bmp.png"},
    {"image-rs/bmp/Info_A8_R8_G8_B8_Top_Down.bmp",
     "image-rs/bmp-reference/Info_A8_R8_G8_B8_Top_Down.bmp.png"},
    {"image-rs/bmp/Info_R8_G8_B8.bmp", "image-rs/bmp-reference/Info_R8_G8_B8.bmp.png"},
    {"image-rs/bmp/Info_R8_G8_B8_Top_Down.bmp",
     "image-rs/bmp-reference/Info_R8_G8_B8_Top_Down.bmp.png"},
    {"image-rs/bmp/Info_X1_R5_G5_B5.bmp", "image-rs/bmp-reference/Info_X1_R5_G5_B5.bmp.png"},
    {"image-rs/bmp/Info_X1_R5_G5_B5_Top_Down.bmp",
     "image-rs/bmp-reference/Info_X1_R5_G5_B5_Top_Down.bmp.png"},
    {"image-rs/bmp/V3_A1_R5_G5_B5.bmp", "image-rs/bmp-reference/V3_A1_R5_G5_B5.bmp.png"},
    {"image-rs/bmp/V3_A1_R5_G5_B5_Top_Down.bmp",
     "image-rs/bmp-reference/V3_A1_R5_G5_B5_Top_Down.bmp.png"},
    {"image-rs/bmp/V3_A4_R4_G4_B4.bmp", "image-rs/bmp-reference/V3_A4_R4_G4_B4.bmp.png"},
    {"image-rs/bmp/V3_A4_R4_G4_B4_Top_Down.bmp",
     "image-rs/bmp-reference/V3_A4_R4_G4_B4_Top_Down.bmp.png"},
    {"image-rs/bmp/V3_R5_G6_B5.bmp", "image-rs/bmp-reference/V3_R5_G6_B5.bmp.png"},
    {"image-rs/bmp/V3_R5_G6_B5_Top_Down.bmp",
     "image-rs/bmp-reference/V3_R5_G6_B5_Top_Down.bmp.png"},
    {"image-rs/bmp/V3_X4_R4_G4_B4.bmp", "image-rs/bmp-reference/V3_X4_R4_G4_B4.bmp.png"},
    {"image-rs/bmp/V3_X4_R4_G4_B4_Top_Down.bmp",
     "image-rs/bmp-reference/V3_X4_R4_G4_B4_Top_Down.bmp.png"},
    {"image-rs/bmp/V3_X8_R8_G8_B8.bmp", "image-rs/bmp-reference/V3_X8_R8_G8_B8.bmp.png"},
    {"image-rs/bmp/V3_X8_R8_G8_B8_Top_Down.bmp",
     "image-rs/bmp-reference/V3_X8_R8_G8_B8_Top_Down.bmp.png"},
    {"image-rs/bmp/V4_A8_R8_G8_B8.bmp", "image-rs/bmp-reference/V4_A8_R8_G8_B8.bmp.png"},
    {"image-rs/bmp/V4_R5_G6_B5.bmp", "image-rs/bmp-reference/V4_R5_G6_B5.bmp.png"},
    {"image-rs/bmp/V5_A1_R5_G5_B5.bmp", "image-rs/bmp-reference/V5_A1_R5_G5_B5.bmp.png"},
    {"image-rs/bmp/V5_A8_R8_G8_B8_Rgb.bmp", "image-rs/bmp-reference/V5_A8_R8_G8_B8_Rgb.bmp.png"},
    {"sdl_image/sample.bmp", "sdl_image/sample.png"},
    {"libgdiplus/test.bmp", "libgdiplus/test.png"},
    // q/rgb32-xbgr.bmp with its unused byte declared alpha: the colours are rgb24's.
    {"pillow/bmp/rgb32bf-abgr.bmp", "bmpsuite/html/rgb24.png", 0, false},
    {"pillow/bmp/hopper_rle8_grayscale.bmp", "pillow/bmp/bw_gradient.png"},
};

class BmpOtherSuites : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(BmpOtherSuites, MatchesReference) {
    // Unlike the bmpsuite tests, these entries can turn off the alpha comparison, which the
    // rgb32bf-abgr.bmp entry does.
    ExpectMatchesReference(GetParam().file, GetParam().reference, GetParam().tolerance,
                           GetParam().compareAlpha);
}
INSTANTIATE_TEST_SUITE_P(Files, BmpOtherSuites, ::testing::ValuesIn(kOtherSuites));

// Files without a reference of their own that must decode: run-length rows that overflow
// the right edge (their extra pixels dropped), a mask of 1-bit alpha, a palette image.
TEST(BmpOtherSuites, RecoverableFilesDecode) {
    const char *files[] = {
        "pillow/bmp/hopper.bmp",
        "pillow/bmp/hopper_rle8.bmp",
        "pillow/bmp/hopper_rle8_row_overflow.bmp",
        "image-rs/bmp/rle_overflow.bmp",
        "image-rs/bmp/imagemagick_invalid_run_length_issue_2321.bmp",
        "image-rs/bmp/V5_A8_R8_G8_B8_Rgb_BadMask.bmp",
        "sdl_image/palette.bmp",
        "pillow/bmp/rgb32bf-rgba.bmp",
        // Colour channels swapped and an ICC profile that swaps them back: the profile
        // is not applied, so the picture is decoded as stored.
        "bmpsuite/q/rgb24prof2.bmp",
    };
    for (const char *file : files) {
        const auto path = TestDataPath(file);
        // A missing file is passed over silently rather than skipping the test, so the files that
        // are present are still checked.
        if (!std::filesystem::exists(path))
            continue;
        CxImage image;
        // Only successful decoding is required for these files; their pixels are not compared.
        EXPECT_TRUE(DecodeBytes(image, ReadBytes(path))) << file << ": " << image.GetLastError();
    }
}

// The row overflow variant differs from hopper_rle8.bmp only in runs past the right
// edge, so once those are cut the pictures are the same.
TEST(BmpRle, RunsPastTheRightEdgeAreCut) {
    const auto plain = TestDataPath("pillow/bmp/hopper_rle8.bmp");
    const auto overflow = TestDataPath("pillow/bmp/hopper_rle8_row_overflow.bmp");
    SKIP_IF_MISSING(plain);
    SKIP_IF_MISSING(overflow);
    CxImage a, b;
    ASSERT_TRUE(DecodeBytes(a, ReadBytes(plain)));
    ASSERT_TRUE(DecodeBytes(b, ReadBytes(overflow)));
    auto diff = Compare(ToQImage(a), ToQImage(b));
    EXPECT_TRUE(diff.sameSize);
    // Fewer than 4 differing pixels are allowed: the two decodes may differ only in the last
    // column of the damaged rows.
    EXPECT_LT(diff.differentPixels, 4u); // only the last column of the damaged rows
}

// ----- generated bitmaps --------------------------------------------------------------

void PutLe16(std::vector<uint8_t> &out, uint32_t v) {
    // Writes the low byte first; PutLe32 then writes the low half before the high half, so
    // 0x12345678 comes out as 78 56 34 12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t> &out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// A small DIB with a 40-byte info header, with or without the file header.
struct DibBuilder {
    int32_t width = 4;
    int32_t height = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> masks;   // bit fields stored after the header
    std::vector<uint32_t> palette; // 0x00RRGGBB
    std::vector<uint8_t> bits;
    bool fileHeader = true;

    // Writes the 40-byte header: size, width, height, one plane, bit count, compression, pixel
    // byte count, both resolutions, used colours and 0 important colours. Then come masks, palette
    // and pixels. The file header's pixel offset is 14 plus the header, masks and palette; for a
    // 4-colour palette that is 14 + 40 + 16 = 70.
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> dib;
        PutLe32(dib, 40);
        PutLe32(dib, static_cast<uint32_t>(width));
        PutLe32(dib, static_cast<uint32_t>(height));
        PutLe16(dib, 1);
        PutLe16(dib, bitCount);
        PutLe32(dib, compression);
        PutLe32(dib, static_cast<uint32_t>(bits.size()));
        PutLe32(dib, static_cast<uint32_t>(xPelsPerMeter));
        PutLe32(dib, static_cast<uint32_t>(yPelsPerMeter));
        PutLe32(dib, coloursUsed);
        PutLe32(dib, 0);
        for (uint32_t mask : masks)
            PutLe32(dib, mask);
        for (uint32_t colour : palette)
            PutLe32(dib, colour);
        // The offset is worked out before the pixels are appended, so it points at the first pixel
        // byte in the file.
        const size_t pixelOffset = 14 + dib.size();
        dib.insert(dib.end(), bits.begin(), bits.end());
        // Without a file header there is no pixel offset, and the decoder must find the pixels
        // from the header size, the masks and the colour count.
        if (!fileHeader)
            return dib;
        std::vector<uint8_t> file = {'B', 'M'};
        PutLe32(file, static_cast<uint32_t>(14 + dib.size()));
        PutLe32(file, 0);
        PutLe32(file, static_cast<uint32_t>(pixelOffset));
        file.insert(file.end(), dib.begin(), dib.end());
        return file;
    }
};

// An 8-bit palette of `n` distinct colours.
std::vector<uint32_t> Palette(uint32_t n) {
    // Colour i is 0x010203 × i in 0x00RRGGBB, so colour 3 is 0x030609 and has red 3, which
    // BareInfoHeaderIsReadWithoutFileHeader checks.
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < n; ++i)
        colours.push_back(0x010203u * i);
    return colours;
}

std::vector<std::vector<uint8_t>> Indices(const CxImage &image) {
    // Rows are collected with y = 0 first, and the tests expect row 0 to be the picture's top row:
    // stored bottom-up bits end up with their last stored row first.
    std::vector<std::vector<uint8_t>> rows(image.GetHeight());
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            rows[y].push_back(image.GetPixelIndex(x, y));
    return rows;
}

using Rows = std::vector<std::vector<uint8_t>>;

TEST(BmpGenerated, BareInfoHeaderIsReadWithoutFileHeader) {
    DibBuilder dib;
    dib.height = 2;
    dib.palette = Palette(4);
    // With 4 used colours the decoder must place the pixels after 40 + 4 × 4 = 56 bytes of bare
    // DIB.
    dib.coloursUsed = 4;                 // without a pixel offset, the count places the pixels
    dib.bits = {1, 2, 3, 0, 3, 2, 1, 0}; // bottom row first
    for (bool fileHeader : {true, false}) {
        dib.fileHeader = fileHeader;
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), 8u);
        // Stored bottom-up, the second stored row {3, 2, 1, 0} is the top row and comes first.
        EXPECT_EQ(Indices(image), (Rows{{3, 2, 1, 0}, {1, 2, 3, 0}})) << fileHeader;
        EXPECT_EQ(image.GetPaletteColor(3).rgbRed, 3);
    }
}

TEST(BmpGenerated, NegativeHeightIsTopDown) {
    DibBuilder dib;
    dib.height = -2;
    dib.palette = Palette(4);
    dib.bits = {1, 2, 3, 0, 3, 2, 1, 0};
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    // With a negative height the first stored row is the top one, so the rows keep their stored
    // order.
    EXPECT_EQ(Indices(image), (Rows{{1, 2, 3, 0}, {3, 2, 1, 0}}));
}

TEST(BmpGenerated, TwoBitsBecomeFour) {
    DibBuilder dib;
    dib.width = 5;
    dib.bitCount = 2;
    dib.palette = Palette(4);
    // Width 5 at 2 bits is 10 bits, padded to a 4-byte row; the first byte gives 0, 1, 2, 3 and
    // the top two bits of the second give 1.
    dib.bits = {0b00011011, 0b01000000, 0, 0};
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    // 2-bit pixels come out as a 4-bit image, with their indices unchanged.
    EXPECT_EQ(image.GetBpp(), 4u);
    EXPECT_EQ(Indices(image), (Rows{{0, 1, 2, 3, 1}}));
}

TEST(BmpGenerated, SixteenBitsScaleEachChannelToEightBits) {
    DibBuilder dib;
    dib.width = 3;
    dib.bitCount = 16;
    // 5-5-5: white, pure blue, blue at 16 of 31.
    dib.bits = {0xFF, 0x7F, 0x1F, 0x00, 0x10, 0x00, 0, 0};
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    ASSERT_EQ(image.GetBpp(), 24u);
    const uint8_t *row = image.GetRow(0);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 9),
              (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 132, 0, 0}));
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(BmpGenerated, AlphaBitfieldsGiveAnAlphaPlane) {
    DibBuilder dib;
    dib.width = 2;
    dib.bitCount = 32;
    dib.compression = 6; // alpha bit fields
    dib.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // With the masks above, the first pixel reads 0x801E140A: red 0x1E = 30 and alpha 0x80; the
    // second pixel has alpha 0.
    dib.bits = {10, 20, 30, 0x80, 1, 2, 3, 0};
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 0x80);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 0);
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 30);
}

TEST(BmpGenerated, UnusedByteOfPlainThirtyTwoBitsIsNotAlpha) {
    DibBuilder dib;
    dib.width = 1;
    dib.bitCount = 32;
    // With compression 0 and no masks, the fourth byte (0x55) is dropped and no alpha plane is
    // made.
    dib.bits = {10, 20, 30, 0x55};
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(BmpGenerated, ResolutionInDotsPerInch) {
    struct Case {
        int32_t x, y;
        int32_t dpiX, dpiY;
    };
    // Dots per inch is pixels per metre × 0.0254, rounded: 2835 → 72, 1417 → 36, 11811 → 300. A
    // zero, a negative count, or 19 (which would round to 0) all give 96.
    const Case cases[] = {{2835, 1417, 72, 36},
                          {3780, 3780, 96, 96},
                          {0, 0, 96, 96},
                          {11811, 11811, 300, 300},
                          {-5, 19, 96, 96}};
    for (const Case &c : cases) {
        DibBuilder dib;
        dib.palette = Palette(2);
        dib.bits = {0, 1, 0, 1};
        dib.xPelsPerMeter = c.x;
        dib.yPelsPerMeter = c.y;
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.dpiX) << c.x;
        EXPECT_EQ(image.GetYDPI(), c.dpiY) << c.y;
    }
}

struct TextCase {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *text;
};

// The builder is taken by value, so each case changes its own copy and base stays as built.
std::vector<uint8_t> Modified(DibBuilder dib, void (*change)(DibBuilder &)) {
    change(dib);
    return dib.Build();
}

TEST(BmpGenerated, FailuresGiveTheirTexts) {
    DibBuilder base;
    base.palette = Palette(4);
    base.bits = {0, 1, 2, 3};
    const std::string text = "This is a plain text file, not a bitmap.\n";
    // Each case breaks a single thing in an otherwise decodable 4 × 1 bitmap with a 4-colour
    // palette, or gives bytes that are no bitmap at all.
    const TextCase cases[] = {
        {"shorter than a file header", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Not a BMP"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "Error reading BMP info"},
        {"unknown compression", Modified(base, [](DibBuilder &d) { d.compression = 9; }),
         "unknown compression"},
        {"JPEG inside", Modified(base, [](DibBuilder &d) { d.compression = 4; }),
         "compression type not supported"},
        {"PNG inside", Modified(base, [](DibBuilder &d) { d.compression = 5; }),
         "compression type not supported"},
        {"zero width", Modified(base, [](DibBuilder &d) { d.width = 0; }), kCreateZeroSizeText},
        {"zero height", Modified(base, [](DibBuilder &d) { d.height = 0; }), kCreateZeroSizeText},
        {"wider than the object holds", Modified(base, [](DibBuilder &d) { d.width = 1 << 21; }),
         kCreateNoMemoryText},
        {"rows missing", Modified(base, [](DibBuilder &d) { d.height = 2; }),
         "Error reading BMP info"},
        {"index beyond the table", Modified(base, [](DibBuilder &d) { d.bits[3] = 4; }),
         "Error reading BMP info"},
        {"bit fields without blue",
         Modified(base,
                  [](DibBuilder &d) {
                      d.bitCount = 16;
                      d.compression = 3;
                      d.masks = {0xF800, 0x07E0, 0};
                      d.palette.clear();
                      d.bits = {0, 0, 0, 0, 0, 0, 0, 0};
                  }),
         "Error reading BMP info"},
        {"bit fields at 24 bits",
         Modified(base,
                  [](DibBuilder &d) {
                      d.bitCount = 24;
                      d.compression = 3;
                      d.masks = {0xFF0000, 0xFF00, 0xFF};
                      d.palette.clear();
                      d.bits.assign(12, 0);
                  }),
         "Error reading BMP info"},
    };
    for (const TextCase &c : cases) {
        CxImage image;
        EXPECT_FALSE(DecodeBytes(image, c.bytes)) << c.name;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.name;
    }
}

// ----- run-length escapes -----------------------------------------------------------

DibBuilder Rle8(int32_t width, int32_t height, std::vector<uint8_t> stream) {
    // Compression 1 is 8-bit run-length; the 8-colour palette sets the highest valid index at 7.
    DibBuilder dib;
    dib.width = width;
    dib.height = height;
    dib.compression = 1;
    dib.palette = Palette(8);
    dib.bits = std::move(stream);
    return dib;
}

TEST(BmpRle, EscapesPlacePixelsAndLeaveSkippedOnesAtZero) {
    auto dib = Rle8(4, 3,
                    {2, 5,             // bottom row: two of 5
                     0, 2, 1, 1,       // delta: right 1, up 1 (to x 3 of the middle row)
                     1, 7,             // one of 7
                     0, 0,             // end of line
                     0, 3, 1, 2, 3, 0, // literal 1 2 3, padded
                     0, 1});           // end of bitmap
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    // After the delta the cursor is at x 3 of the middle row; end of line moves to the top row,
    // and every pixel never written stays 0.
    EXPECT_EQ(Indices(image), (Rows{{1, 2, 3, 0}, {0, 0, 0, 7}, {5, 5, 0, 0}}));
}

TEST(BmpRle, FourBitRunsAlternateTheirTwoColours) {
    // The run 3, 0x12 gives 1, 2, 1 at x 0 to 2; the literal 0, 3 takes one padded word, 0x34
    // 0x50, giving 3, 4 and 5.
    DibBuilder dib = Rle8(5, 1, {3, 0x12, 0, 3, 0x34, 0x50, 0, 1});
    dib.bitCount = 4;
    // Compression 2 is 4-bit run-length, with two indices packed in each byte.
    dib.compression = 2;
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, dib.Build())) << image.GetLastError();
    // The literal's three pixels start at x 3; its third falls off the right edge.
    EXPECT_EQ(Indices(image), (Rows{{1, 2, 1, 3, 4}}));
}

TEST(BmpRle, StreamsCutShortKeepWhatWasDecoded) {
    const std::vector<uint8_t> streams[] = {
        {2, 5, 0, 0, 1, 6},          // no end-of-bitmap escape
        {2, 5, 0, 0, 1, 6, 0, 4, 7}, // cut inside a literal run
        {2, 5, 0, 0, 1, 6, 0, 2, 1}, // cut inside a delta
    };
    for (const auto &stream : streams) {
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, Rle8(2, 2, stream).Build())) << image.GetLastError();
        const Rows expected =
            stream.size() == 9 && stream[7] == 4 ? Rows{{6, 7}, {5, 5}} : Rows{{6, 0}, {5, 5}};
        EXPECT_EQ(Indices(image), expected);
    }
}

TEST(BmpRle, RunsPastTheEdgeOfARowAreDropped) {
    CxImage image;
    // A run of 9 in a row of width 2 keeps two pixels of 3; end of line then starts the top row,
    // where 4 is placed at x 0.
    ASSERT_TRUE(DecodeBytes(image, Rle8(2, 2, {9, 3, 0, 0, 1, 4, 0, 1}).Build()))
        << image.GetLastError();
    EXPECT_EQ(Indices(image), (Rows{{4, 0}, {3, 3}}));
}

TEST(BmpRle, WritingOutsideTheImageIsRefused) {
    // On a 2 × 2 image each stream moves the cursor outside the picture, or uses index 9 with an
    // 8-colour palette; each must be refused rather than clipped.
    const std::vector<uint8_t> streams[] = {
        {0, 2, 3, 0, 1, 1},             // delta beyond the right edge
        {0, 2, 0, 3, 1, 1},             // delta above the top row
        {0, 0, 0, 0, 1, 1},             // pixels after the last row
        {0, 0, 0, 0, 0, 3, 1, 1, 1, 0}, // a literal after the last row
        {1, 9, 0, 1},                   // an index the table does not have
    };
    for (const auto &stream : streams) {
        CxImage image;
        EXPECT_FALSE(DecodeBytes(image, Rle8(2, 2, stream).Build()));
        EXPECT_STREQ(image.GetLastError(), "Error reading BMP info");
    }
}

// ----- content detection -------------------------------------------------------------

TEST(BmpDetection, FoundUnderNoCodeAndUnderAWrongOne) {
    const auto path = TestDataPath("bmpsuite/g/pal8.bmp");
    SKIP_IF_MISSING(path);
    const auto bytes = ReadBytes(path);
    // The decoder must find the BMP from its bytes under no format code and under three wrong
    // ones, and leave no error text behind.
    for (uint32_t code : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_PNG},
                          uint32_t{CXIMAGE_FORMAT_WBMP}, uint32_t{CXIMAGE_FORMAT_ICO}}) {
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, bytes, code)) << code << ": " << image.GetLastError();
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_BMP);
        EXPECT_STREQ(image.GetLastError(), "");
    }
}

TEST(BmpDetection, TextFileGivesTheBmpTextUnderItsCode) {
    const std::string text = "notes about a scan\nsecond line\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, bytes, CXIMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "Error reading BMP info");
    // Under CXIMAGE_FORMAT_UNKNOWN, after every format has been tried, the text is the general
    // unknown-format text, not the BMP one.
    EXPECT_FALSE(DecodeBytes(image, bytes, CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(image.GetLastError(), kUnknownFormatText);
}

// BMP is tried first during detection, and a bare info header has no signature: no file
// of another format in the suites may pass for one.
TEST(BmpDetection, NoOtherFormatsFilePassesForABmp) {
    const auto root = TestDataPath("");
    SKIP_IF_MISSING(root);
    size_t checked = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        // Files are matched on the lower-case .bmp extension only, and every other regular file
        // goes straight to the BMP decoder.
        if (!entry.is_regular_file() || extension == ".bmp")
            continue;
        const auto bytes = ReadBytes(entry.path());
        CxImage image;
        EXPECT_FALSE(imaging::DecodeBmp(image, bytes.data(), bytes.size(), 0)) << entry.path();
        ++checked;
    }
    // Requiring more than 1000 files checked keeps a near-empty test data folder from passing this
    // test by accident.
    EXPECT_GT(checked, 1000u);
}

} // namespace
