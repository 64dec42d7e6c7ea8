// The TIFF decoder over the suites (reference pictures compared exactly where the
// compression is lossless), hostile files, multi-page files, and small generated files
// for the texts, resolution units and bi-level polarity.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::Compare;
using testsupport::ReadBytes;
using testsupport::TestDataPath;
using testsupport::ToQImage;

// Reads the whole file into memory and passes the bytes, the type code and the zero-based page
// index to CxImage::Decode. It returns Decode's result, so on failure the caller finds the reason
// in GetLastError of the same image. By default the first page is decoded as TIFF.
bool DecodeFile(CxImage &image, const std::filesystem::path &path,
                uint32_t type = CXIMAGE_FORMAT_TIF, uint32_t frame = 0) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    return image.Decode(bytes.data(), bytes.size(), type, frame);
}

// ----- suite files compared with reference pictures ---------------------------------------

struct ReferenceCase {
    // Path of the TIFF file, relative to the test-data folder and resolved through TestDataPath.
    const char *file;
    // Picture to compare against, loaded through QImage, so it must be in a format Qt can read.
    const char *reference;
    // Depth that GetBpp must report after decoding. The 16-bit and float files are expected at 24,
    // so they are reduced to 8 bits per channel.
    uint32_t bpp;
    // Passed to Compare as it stands. The cases that lose precision, such as 16-bit, float or
    // premultiplied files, use 1.
    int tolerance;              // 0 for lossless files
    // When set, the test multiplies the decoded colours by their alpha before comparing. The
    // reference itself is left unchanged.
    bool premultiplied = false; // the reference keeps associated-alpha colours as stored
};

// Colours multiplied by their alpha, as a file with associated alpha stores them.
QImage Premultiplied(QImage image) {
    // Visits every pixel and rounds each product to the nearest value. For example, red 200 at
    // alpha 128 gives (200*128+127)/255 = 25727/255 = 100. Alpha 255 leaves a channel unchanged,
    // and alpha 0 turns it to 0. The image is taken by value, so the caller's copy is not changed.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Captures `c` by reference, so each call uses the alpha of the pixel that was just
            // read.
            auto scale = [&](int v) { return (v * c.alpha() + 127) / 255; };
            image.setPixelColor(
                x, y, QColor(scale(c.red()), scale(c.green()), scale(c.blue()), c.alpha()));
        }
    return image;
}

class TiffReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(TiffReferenceTest, MatchesReference) {
    const ReferenceCase &c = GetParam();
    SKIP_IF_MISSING(TestDataPath(c.file));
    CxImage image;
    ASSERT_TRUE(DecodeFile(image, TestDataPath(c.file))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), c.bpp);
    QImage reference(QString::fromStdString(TestDataPath(c.reference).string()));
    ASSERT_FALSE(reference.isNull()) << c.reference;
    QImage actual = ToQImage(image);
    // The decoder gives straight colours, while the reference stores them premultiplied. So the
    // decoded side is brought to the reference's form, and the rounding step is why those cases
    // allow a tolerance of 1.
    if (c.premultiplied)
        actual = Premultiplied(actual);
    auto d = Compare(actual, reference, c.tolerance);
    EXPECT_TRUE(d.sameSize);
    // The peak difference is printed so a failure shows how far off the worst pixel was, not only
    // how many pixels differ.
    EXPECT_EQ(d.differentPixels, 0u) << "peak " << d.peak;
}

// All six Group 3 and Group 4 copies under derived/tiff-g3 share one bilevel reference and must
// match it bit for bit. Only the cases marked true compare in premultiplied form.
INSTANTIATE_TEST_SUITE_P(
    Suites, TiffReferenceTest,
    ::testing::Values(
        ReferenceCase{"libtiff/miniswhite-1c-1b.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"libtiff/minisblack-1c-8b.tiff", "libtiff/minisblack-1c-8b.pgm", 8, 0},
        ReferenceCase{"libtiff/rgb-3c-8b.tiff", "libtiff/rgb-3c-8b.ppm", 24, 0},
        ReferenceCase{"libtiff/rgb-3c-16b.tiff", "libtiff/rgb-3c-16b.ppm", 24, 1},
        ReferenceCase{"derived/tiff-g3/g3-1d.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"derived/tiff-g3/g3-1d-fill.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"derived/tiff-g3/g3-2d.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"derived/tiff-g3/g3-2d-fill.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"derived/tiff-g3/g3-2d-lsb2msb.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"derived/tiff-g3/g4.tiff", "libtiff/miniswhite-1c-1b.pbm", 1, 0},
        ReferenceCase{"image-rs/tiff/fax4.tiff", "image-rs/tiff-reference/fax4.tiff.png", 1, 0},
        ReferenceCase{"image-rs/tiff/hpredict.tiff", "image-rs/tiff-reference/hpredict.tiff.png",
                      24, 1, true},
        ReferenceCase{"image-rs/tiff/hpredict_packbits.tiff",
                      "image-rs/tiff-reference/hpredict_packbits.tiff.png", 24, 1, true},
        ReferenceCase{"image-rs/tiff/l1.tiff", "image-rs/tiff-reference/l1.tiff.png", 1, 0},
        ReferenceCase{"image-rs/tiff/rgb32f_bw.tiff", "image-rs/tiff-reference/rgb32f_bw.tiff.png",
                      24, 1},
        ReferenceCase{"image-rs/tiff/rgb32f_color.tiff",
                      "image-rs/tiff-reference/rgb32f_color.tiff.png", 24, 1},
        ReferenceCase{"sdl_image/sample.tif", "sdl_image/sample.png", 24, 0}));

// The Group 3 copies of the 2528x3300 scan decode to exactly the bits of the Group 4 original.
TEST(TiffDecoder, FaxVariantsOfAScanDecodeToTheSameBits) {
    SKIP_IF_MISSING(TestDataPath("scans-leptonica/feyn.tif"));
    CxImage original;
    ASSERT_TRUE(DecodeFile(original, TestDataPath("scans-leptonica/feyn.tif")));
    // Asserting 1 bpp makes each row 2528/8 = 316 bytes, which is the span the memcmp below
    // compares. 2528 is a multiple of 8, so no padding bits fall inside that span.
    ASSERT_EQ(original.GetBpp(), 1u);
    EXPECT_EQ(original.GetWidth(), 2528u);
    for (const char *file :
         {"derived/tiff-g3/feyn-g3-2d.tiff", "derived/tiff-g3/feyn-g3-1d-fill.tiff"}) {
        CxImage copy;
        ASSERT_TRUE(DecodeFile(copy, TestDataPath(file))) << file;
        ASSERT_EQ(copy.GetHeight(), original.GetHeight());
        // Equal bits could still show inverted pictures if the palettes differed. Checking palette
        // entry 0 ties both copies to the same polarity.
        ASSERT_EQ(copy.GetPaletteColor(0).rgbRed, original.GetPaletteColor(0).rgbRed);
        // Stops at the first row that differs and names the file and the row.
        for (uint32_t y = 0; y < original.GetHeight(); ++y)
            ASSERT_EQ(std::memcmp(copy.GetRow(y), original.GetRow(y), 2528 / 8), 0)
                << file << " row " << y;
    }
}

// ----- suite files that must decode ----------------------------------------------------

class TiffDecodesTest : public ::testing::TestWithParam<const char *> {};

TEST_P(TiffDecodesTest, Decodes) {
    SKIP_IF_MISSING(TestDataPath(GetParam()));
    CxImage image;
    // A pass needs only a successful decode, a nonzero width and the TIFF type. Pixel values are
    // not checked here.
    ASSERT_TRUE(DecodeFile(image, TestDataPath(GetParam()))) << image.GetLastError();
    EXPECT_GT(image.GetWidth(), 0u);
    // Confirms that the TIFF decoder itself produced the image and not another format found by
    // content.
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_TIF));
}

INSTANTIATE_TEST_SUITE_P(
    Suites, TiffDecodesTest,
    ::testing::Values(
        "libtiff/32bpp-None-jpeg.tiff", "libtiff/32bpp-None.tiff",
        "libtiff/custom_dir_EXIF_GPS.tiff", "libtiff/deflate-last-strip-extra-data.tiff",
        "libtiff/logluv-3c-16b.tiff", "libtiff/lzw-single-strip.tiff",
        "libtiff/minisblack-1c-16b.tiff", "libtiff/minisblack-2c-8b-alpha.tiff",
        "libtiff/ojpeg_chewey_subsamp21_multi_strip.tiff",
        "libtiff/ojpeg_single_strip_no_rowsperstrip.tiff",
        "libtiff/ojpeg_zackthecat_subsamp22_single_strip.tiff", "libtiff/palette-1c-1b.tiff",
        "libtiff/palette-1c-4b.tiff", "libtiff/palette-1c-8b.tiff", "libtiff/quad-lzw-compat.tiff",
        "libtiff/quad-tile.jpg.tiff", "libtiff/test_float64_predictor2_be_lzw.tif",
        "libtiff/test_float64_predictor2_le_lzw.tif", "libtiff/test_two_ifds.tif",
        "libtiff/testfax4.tiff", "libtiff/tiff_with_subifd_chain.tif",
        "pillow/tiff/12bit.cropped.tif", "pillow/tiff/16bit.MM.deflate.tif",
        "pillow/tiff/16bit.cropped.tif", "pillow/tiff/16bit.deflate.tif",
        "pillow/tiff/compression.tif", "pillow/tiff/copyleft.tiff",
        "pillow/tiff/g4-fillorder-test.tif", "pillow/tiff/g4-multi.tiff",
        "pillow/tiff/g4_orientation_1.tif", "pillow/tiff/g4_orientation_5.tif",
        "pillow/tiff/g4_orientation_8.tif", "pillow/tiff/hopper.tif", "pillow/tiff/hopper2.tif",
        "pillow/tiff/hopper2I.tif", "pillow/tiff/hopper2R.tif", "pillow/tiff/hopper4.tif",
        "pillow/tiff/hopper_bigtiff.tif", "pillow/tiff/hopper_g4.tif",
        "pillow/tiff/hopper_g4_500.tif", "pillow/tiff/hopper_gray_4bpp.tif",
        "pillow/tiff/hopper_jpg.tif", "pillow/tiff/hopper_lzw.tif",
        "pillow/tiff/multipage-lastframe.tif", "pillow/tiff/multipage.tiff",
        "pillow/tiff/multipage_out_of_order.tiff", "pillow/tiff/old-style-jpeg-compression.tif",
        "pillow/tiff/tiff_16bit_RGB.tiff", "pillow/tiff/tiff_adobe_deflate.tif",
        "pillow/tiff/tiff_strip_cmyk_jpeg.tif", "pillow/tiff/tiff_strip_planar_lzw.tiff",
        "pillow/tiff/tiff_strip_raw.tif", "pillow/tiff/tiff_strip_ycbcr_jpeg_1x1_sampling.tif",
        "pillow/tiff/tiff_strip_ycbcr_jpeg_2x2_sampling.tif",
        "pillow/tiff/tiff_tiled_planar_lzw.tiff", "pillow/tiff/tiff_tiled_raw.tif",
        "pillow/tiff/tiff_tiled_ycbcr_jpeg_2x2_sampling.tif",
        "pillow/tiff/tiff_wrong_bits_per_sample.tiff", "pillow/tiff/total-pages-zero.tif",
        "image-rs/tiff/cmyk_u8_edge_case.tif", "image-rs/tiff/ycbcr_jpeg_8bit.tif",
        "image-rs/tiff/ycbcr_lzw_bt709.tif", "image-rs/tiff/l1_xmp.tiff",
        "scans-leptonica/feyn.tif", "libgdiplus/test.tif"));

// ----- hostile files: any outcome but a crash or a hang; a failure always says why --------

class TiffHostileTest : public ::testing::TestWithParam<const char *> {};

// Succeeding is enough to pass. The test only checks that a failure comes with a reason.
TEST_P(TiffHostileTest, FailsWithATextOrDecodes) {
    SKIP_IF_MISSING(TestDataPath(GetParam()));
    CxImage image;
    if (!DecodeFile(image, TestDataPath(GetParam()))) {
        // An empty text would mean the decode failed without saying why.
        EXPECT_STRNE(image.GetLastError(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Suites, TiffHostileTest,
    ::testing::Values("libtiff/test_ifd_loop_to_self.tif", "libtiff/test_ifd_loop_to_first.tif",
                      "libtiff/test_ifd_loop_subifd.tif",
                      "libtiff/webp_lossless_rgba_alpha_fully_opaque.tif",
                      "libtiff/testfax3_bug_513.tiff",
                      "pillow/tiff/crash-0c7e0e8e11ce787078f00b5b0ca409a167f070e0.tif",
                      "pillow/tiff/crash-0da013a13571cc8eb457a39fee8db18f8a3c7127.tif",
                      "pillow/tiff/crash-0e16d3bfb83be87356d026d66919deaefca44dac.tif",
                      "pillow/tiff/crash-1152ec2d1a1a71395b6f2ce6721c38924d025bf3.tif",
                      "pillow/tiff/crash-1185209cf7655b5aed8ae5e77784dfdd18ab59e9.tif",
                      "pillow/tiff/crash-2020-10-test.tif",
                      "pillow/tiff/crash-338516dbd2f0e83caddb8ce256c22db3bd6dc40f.tif",
                      "pillow/tiff/crash-4f085cc12ece8cde18758d42608bed6a2a2cfb1c.tif",
                      "pillow/tiff/crash-63b1dffefc8c075ddc606c0a2f5fdc15ece78863.tif",
                      "pillow/tiff/crash-74d2a78403a5a59db1fb0a2b8735ac068a75f6e3.tif",
                      "pillow/tiff/crash-86214e58da443d2b80820cff9677a38a33dcbbca.tif",
                      "pillow/tiff/crash-f46f5b2f43c370fe65706c11449f567ecc345e74.tif",
                      "pillow/tiff/oom-225817ca0f8c663be7ab4b9e717b02c661e66834.tif",
                      "pillow/tiff/seek_too_large.tif", "pillow/tiff/libtiff_segfault.tif",
                      "pillow/tiff/multipage_multiple_frame_loop.tiff",
                      "pillow/tiff/multipage_single_frame_loop.tiff",
                      "pillow/tiff/tiff_overflow_rows_per_strip.tif",
                      "pillow/tiff/tiff_wrong_bits_per_sample_2.tiff",
                      "pillow/tiff/tiff_wrong_bits_per_sample_3.tiff",
                      "image-rs/tiff/cmyk_u8_trunc_case.tif"));

TEST(TiffDecoder, IfdLoopStillGivesTheFirstPage) {
    SKIP_IF_MISSING(TestDataPath("libtiff/test_ifd_loop_to_first.tif"));
    CxImage image;
    ASSERT_TRUE(DecodeFile(image, TestDataPath("libtiff/test_ifd_loop_to_first.tif")))
        << image.GetLastError();
    // The directory chain points back to the first page. The count must be at least one and stay
    // under 100, which shows that counting stops instead of going round the loop.
    EXPECT_GE(image.GetNumFrames(), 1u);
    EXPECT_LT(image.GetNumFrames(), 100u);
}

TEST(TiffDecoder, BrokenYCbCrCoefficientsAreRefused) {
    SKIP_IF_MISSING(TestDataPath("image-rs/tiff/ycbcr_lzw_broken.tif"));
    CxImage image;
    EXPECT_FALSE(DecodeFile(image, TestDataPath("image-rs/tiff/ycbcr_lzw_broken.tif")));
    // Expects the general corruption text and not the opening error, so this file is refused after
    // its header is read.
    EXPECT_STREQ(image.GetLastError(), "Corrupted TIFF file!");
}

// ----- pages --------------------------------------------------------------------------

TEST(TiffDecoder, PagesAreCountedAndSelected) {
    SKIP_IF_MISSING(TestDataPath("pillow/tiff/multipage.tiff"));
    auto path = TestDataPath("pillow/tiff/multipage.tiff");
    CxImage first;
    ASSERT_TRUE(DecodeFile(first, path));
    // The file has three pages, and GetNumFrames counts them all even though only page 0 was
    // decoded.
    EXPECT_EQ(first.GetNumFrames(), 3u);
    CxImage second;
    // The page index is zero-based, so 1 asks for the second page.
    ASSERT_TRUE(DecodeFile(second, path, CXIMAGE_FORMAT_TIF, 1)) << second.GetLastError();
    // The two pictures must differ, which shows that the index really selects another page and
    // does not fall back to the first.
    EXPECT_NE(ToQImage(first), ToQImage(second));
    CxImage beyond;
    // Index 3 is one past the last of the three pages, and it is refused with a text of its own.
    EXPECT_FALSE(DecodeFile(beyond, path, CXIMAGE_FORMAT_TIF, 3));
    EXPECT_STREQ(beyond.GetLastError(), "Error: page not present in TIFF file");
}

// ----- generated files ----------------------------------------------------------------

// Writes a one-strip TIFF with libtiff; `tags` sets whatever the case needs beyond size
// and the sample layout, and `rows` are the strip's bytes (top row first).
std::vector<uint8_t> MakeTiff(uint32_t width, uint32_t height, uint16_t bps, uint16_t spp,
                              uint16_t photometric, const std::vector<uint8_t> &rows,
                              const std::function<void(TIFF *)> &tags = {}) {
    // libtiff writes through a path, so the file is built in a temporary folder and then read back
    // as bytes.
    testsupport::TempDir dir;
    std::string path = (dir / "fixture.tif").string();
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    // An empty result makes the caller's Decode fail, so a broken fixture shows up as a failed
    // assertion.
    if (tif == nullptr)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Rows per strip equal to the height puts the whole image in strip 0, the only strip written
    // below.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // The callback runs after the defaults, so it can override them. The huge-image case below
    // uses this to replace the width and height.
    if (tags)
        tags(tif);
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t *>(rows.data()),
                          static_cast<tmsize_t>(rows.size()));
    // The directory is written on close, so the file must be closed before it is read back.
    TIFFClose(tif);
    return ReadBytes(path);
}

TEST(TiffDecoder, BilevelPolarityComesFromThePalette) {
    // One row of 8 pixels, bits 1100 0000: the first two pixels are "1".
    for (uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
        auto file = MakeTiff(8, 1, 1, 1, photometric, {0xC0});
        CxImage image;
        ASSERT_TRUE(image.Decode(file.data(), file.size(), CXIMAGE_FORMAT_TIF));
        ASSERT_EQ(image.GetBpp(), 1u);
        // The stored bits come through unchanged for both photometric values. Only the palette
        // differs between them.
        EXPECT_EQ(image.GetRow(0)[0], 0xC0) << "rows are copied as stored";
        // With min-is-white a set bit is black (0), and with min-is-black it is white (255). Pixel
        // 7 is a clear bit, so it takes the other colour.
        uint8_t one = photometric == PHOTOMETRIC_MINISWHITE ? 0 : 255;
        EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, one);
        EXPECT_EQ(image.GetPixelColor(7, 0).rgbRed, 255 - one);
    }
}

TEST(TiffDecoder, PaletteDepthsAndSixteenBitColormap) {
    // 2-bit palette: indices 0 1 2 3 become a 4-bit image with the same indices.
    auto file = MakeTiff(4, 1, 2, 1, PHOTOMETRIC_PALETTE, {0x1B}, [](TIFF *tif) {
        // The 16-bit entries become 8-bit colours: 65535 gives 255 and 32896 gives 128, since
        // 32896 = 128*257.
        static uint16_t r[4] = {0, 65535, 0, 32896};
        static uint16_t g[4] = {0, 0, 65535, 32896};
        static uint16_t b[4] = {0, 0, 0, 65535};
        TIFFSetField(tif, TIFFTAG_COLORMAP, r, g, b);
    });
    CxImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), CXIMAGE_FORMAT_TIF)) << image.GetLastError();
    // There is no 2-bit layout, so the 2-bit data is widened to 4 bits while keeping the same
    // indices.
    ASSERT_EQ(image.GetBpp(), 4u);
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(image.GetPixelIndex(x, 0), x);
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 255);
    EXPECT_EQ(image.GetPixelColor(3, 0).rgbRed, 128);
    EXPECT_EQ(image.GetPixelColor(3, 0).rgbBlue, 255);
}

TEST(TiffDecoder, GreyDepthsBecomeEightBitGrey) {
    struct Case {
        uint16_t bps;
        uint16_t photometric;
        std::vector<uint8_t> row;
        uint8_t first, second;
    };
    std::vector<Case> cases = {
        {2, PHOTOMETRIC_MINISBLACK, {0x6C}, 85, 170}, // 01 10 11 00
        {4, PHOTOMETRIC_MINISBLACK, {0xF3}, 255, 51},
        {8, PHOTOMETRIC_MINISWHITE, {0x00, 0xC0}, 255, 63},
        {16, PHOTOMETRIC_MINISBLACK, {}, 0x12, 0xFE},
    };
    uint16_t wide[2] = {0x1234, 0xFEDC};
    // Copies the two samples into the strip's 4 bytes in host byte order.
    cases[3].row.assign(reinterpret_cast<uint8_t *>(wide), reinterpret_cast<uint8_t *>(wide) + 4);
    for (const Case &c : cases) {
        auto file = MakeTiff(2, 1, c.bps, 1, c.photometric, c.row);
        CxImage image;
        ASSERT_TRUE(image.Decode(file.data(), file.size(), CXIMAGE_FORMAT_TIF)) << c.bps;
        ASSERT_EQ(image.GetBpp(), 8u);
        EXPECT_TRUE(image.IsGrayScale());
        EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, c.first) << c.bps;
        EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, c.second) << c.bps;
    }
}

TEST(TiffDecoder, UnassociatedAlphaBecomesTheAlphaChannel) {
    // Four 8-bit samples per pixel. The fourth is declared below as unassociated alpha: 255 for
    // the first pixel and 0 for the second.
    auto file =
        MakeTiff(2, 1, 8, 4, PHOTOMETRIC_RGB, {10, 20, 30, 255, 200, 100, 50, 0}, [](TIFF *tif) {
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        });
    CxImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size(), CXIMAGE_FORMAT_TIF));
    // The alpha goes into a separate channel, so the colour part stays at 24 bpp.
    ASSERT_EQ(image.GetBpp(), 24u);
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 255);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 0);
    RGBQUAD c = image.GetPixelColor(1, 0);
    // The colours under alpha 0 keep their stored values, which shows that unassociated alpha is
    // not multiplied in.
    EXPECT_EQ(c.rgbRed, 200);
    EXPECT_EQ(c.rgbGreen, 100);
    EXPECT_EQ(c.rgbBlue, 50);
}

TEST(TiffDecoder, ResolutionUnits) {
    struct Case {
        uint16_t unit; // 0: no resolution tags at all
        float x, y;
        int32_t dpiX, dpiY;
    };
    for (Case c :
         {Case{RESUNIT_INCH, 300, 600, 300, 600}, Case{RESUNIT_CENTIMETER, 118.11f, 40, 300, 102},
          Case{RESUNIT_NONE, 300, 300, 96, 96}, Case{0, 0, 0, 96, 96}}) {
        auto file = MakeTiff(8, 1, 1, 1, PHOTOMETRIC_MINISWHITE, {0}, [&](TIFF *tif) {
            // For case 0 no resolution tag is written at all.
            if (c.unit == 0)
                return;
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, c.unit);
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, c.x);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, c.y);
        });
        CxImage image;
        ASSERT_TRUE(image.Decode(file.data(), file.size(), CXIMAGE_FORMAT_TIF));
        EXPECT_EQ(image.GetXDPI(), c.dpiX) << "unit " << c.unit;
        EXPECT_EQ(image.GetYDPI(), c.dpiY) << "unit " << c.unit;
    }
}

TEST(TiffDecoder, TextsOfFailures) {
    // A deflate strip (written right after the 8-byte header) whose stream is spoilt.
    auto good = MakeTiff(
        64, 64, 8, 1, PHOTOMETRIC_MINISBLACK, std::vector<uint8_t>(64 * 64, 7),
        [](TIFF *tif) { TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE); });
    auto badStrip = good;
    for (size_t i = 8; i < 16; ++i)
        badStrip[i] ^= 0xFF;
    // Pixel cap: a 100000 x 100000 header with a tiny strip.
    auto huge =
        MakeTiff(8, 1, 8, 1, PHOTOMETRIC_MINISBLACK, std::vector<uint8_t>(8), [](TIFF *tif) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 100000);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 100000);
        });
    std::string text = "This is a text file, not an image.\n";
    std::vector<uint8_t> notTiff(text.begin(), text.end());
    // A little-endian header with magic 42 whose first-directory offset, 8, points just past the
    // end of these 8 bytes.
    std::vector<uint8_t> headerOnly = {'I', 'I', 42, 0, 8, 0, 0, 0};

    struct Case {
        const std::vector<uint8_t> *bytes;
        uint32_t frame;
        const char *text;
    };
    // Each case names the exact text expected. The opening error covers both non-TIFF bytes and a
    // header with no directory.
    for (Case c : {Case{&notTiff, 0, "Error encountered while opening TIFF file"},
                   Case{&headerOnly, 0, "Error encountered while opening TIFF file"},
                   Case{&badStrip, 0, "Corrupted TIFF file!"}, Case{&huge, 0, kCreateNoMemoryText},
                   Case{&good, 1, "Error: page not present in TIFF file"}}) {
        CxImage image;
        // Calls the TIFF entry point directly and passes the page index as its last argument.
        EXPECT_FALSE(imaging::DecodeTiff(image, c.bytes->data(), c.bytes->size(), c.frame));
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
}

TEST(TiffDecoder, CorruptTileGivesTheTiledText) {
    std::vector<uint8_t> pixels(16 * 16, 0x80);
    testsupport::TempDir dir;
    std::string path = (dir / "tiled.tif").string();
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // A 32 x 16 image made of two 16 x 16 tiles. Both tiles are written from the same buffer, so
    // every pixel is 0x80.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 32);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    TIFFWriteTile(tif, pixels.data(), 0, 0, 0, 0);
    TIFFWriteTile(tif, pixels.data(), 16, 0, 0, 0);
    TIFFClose(tif);
    auto bytes = ReadBytes(path);
    CxImage good;
    ASSERT_TRUE(good.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_TIF)) << good.GetLastError();
    // x = 20 lies in the second tile, so a correct value there shows that more than the first tile
    // was read.
    EXPECT_EQ(good.GetPixelColor(20, 10).rgbRed, 0x80);
    // Deflate data start right after the 8-byte header: spoil the first tile's stream.
    for (size_t i = 8; i < 16; ++i)
        bytes[i] ^= 0xFF;
    CxImage bad;
    EXPECT_FALSE(imaging::DecodeTiff(bad, bytes.data(), bytes.size(), 0));
    // Tiled files report a text of their own, different from the "Corrupted TIFF file!" given for
    // strips.
    EXPECT_STREQ(bad.GetLastError(), "Corrupted tiled TIFF file!");
}

// ----- content detection -----------------------------------------------------------------

TEST(TiffDecoder, FoundByContentUnderAnyCode) {
    SKIP_IF_MISSING(TestDataPath("libtiff/rgb-3c-8b.tiff"));
    auto bytes = ReadBytes(TestDataPath("libtiff/rgb-3c-8b.tiff"));
    // Whatever type code is given, the bytes are recognised as TIFF by their content, and GetType
    // then reports TIFF.
    for (uint32_t type : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_BMP},
                          uint32_t{CXIMAGE_FORMAT_GIF}}) {
        CxImage image;
        EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), type)) << type;
        EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_TIF));
    }
    std::string text = "plain words\n";
    CxImage image;
    // Plain text passed under the TIFF code is refused with the opening error.
    EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t *>(text.data()), text.size(),
                              CXIMAGE_FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "Error encountered while opening TIFF file");
}

} // namespace
