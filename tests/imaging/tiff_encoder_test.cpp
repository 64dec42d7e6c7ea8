// TiffEncoder: pages of every depth written to one file and read back through the TIFF
// decoder exactly (count, order, pixels, resolution), the compressions actually chosen,
// and failures of the stream reported.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "codecs.h"
#include "encoders.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;

// A page with a pattern that tells rows, columns and pages apart.
void Paint(CxImage &image, uint32_t seed) {
    // Each pixel gets v = (x*7 + y*13 + seed*31) ^ (x*y), so rows, columns and pages all differ.
    // For example, x=1, y=2, seed=0 gives 33 ^ 2 = 35. Palette pages store 35 % GetNumColors() as
    // the index, and 24-bit pages store 35, 35>>3 and 35*5 truncated to bytes.
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            uint32_t v = (x * 7 + y * 13 + seed * 31) ^ (x * y);
            if (image.GetBpp() == 24) {
                // A 24-bit row holds three bytes per pixel, so pixel x starts at byte 3*x. Each
                // byte takes a differently derived value, which makes a mix-up between channels
                // change the colour.
                uint8_t *p = image.GetRow(y) + 3 * x;
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(v >> 3);
                p[2] = static_cast<uint8_t>(v * 5);
            } else {
                // This branch covers the 1, 4 and 8 bpp pages. The modulo keeps every index inside
                // the palette.
                image.SetPixelIndex(x, y, static_cast<uint8_t>(v % image.GetNumColors()));
            }
        }
}

// Describes one page of the multi-page file. dpi is the X resolution, and MakePage sets Y to twice
// that value.
struct PageKind {
    uint32_t bpp;
    bool alpha;
    bool colourPalette;
    int32_t dpi;
};

// Builds the page in a fixed order: create, palette, pixels, alpha, then resolution. Paint needs
// the final depth and palette size, and the alpha rows can only be written after AlphaCreate.
std::unique_ptr<CxImage> MakePage(const PageKind &kind, uint32_t seed) {
    auto image = std::make_unique<CxImage>();
    // Odd widths exercise the fill bits of packed rows.
    image->Create(37, 23, kind.bpp, CXIMAGE_FORMAT_UNKNOWN);
    if (kind.bpp == 1) {
        // The usual black-at-0 table: the writer must invert for min-is-white.
        image->SetPaletteColor(0, MakeRGBQuad(0, 0, 0));
        image->SetPaletteColor(1, MakeRGBQuad(255, 255, 255));
    }
    // Gives every palette entry a distinct, non-grey colour. The tag test expects these pages as
    // PHOTOMETRIC_PALETTE, while the plain 8-bit page keeps the palette Create made and is
    // expected as MINISBLACK.
    if (kind.colourPalette)
        for (uint32_t i = 0; i < image->GetNumColors(); ++i)
            image->SetPaletteColor(i, MakeRGBQuad(static_cast<uint8_t>(i * 37),
                                                  static_cast<uint8_t>(255 - i * 11),
                                                  static_cast<uint8_t>(i * 90)));
    Paint(*image, seed);
    if (kind.alpha) {
        // The alpha values x*7 + y wrap in a byte. The largest, 36*7 + 22 = 274, is stored as 18,
        // so the channel varies across the page rather than being constant.
        image->AlphaCreate();
        for (uint32_t y = 0; y < image->GetHeight(); ++y)
            for (uint32_t x = 0; x < image->GetWidth(); ++x)
                image->AlphaGetRow(y)[x] = static_cast<uint8_t>(x * 7 + y);
    }
    // Y is set to double X, so the 300 dpi page carries 600 in Y. A decoder that swapped or merged
    // the axes would then fail the check.
    image->SetXDPI(kind.dpi);
    image->SetYDPI(kind.dpi * 2);
    return image;
}

// The order matters: the index is both the Paint seed and the row of expected[] in the tag test.
// The set covers bilevel, 4-bit palette, 8-bit grey, 8-bit palette, RGB and RGB with alpha.
const std::vector<PageKind> kPages = {
    {1, false, false, 300}, {4, false, true, 150},  {8, false, false, 200},
    {8, false, true, 72},   {24, false, false, 96}, {24, true, false, 600},
};

// Encodes all pages into one temporary file and returns its bytes, or an empty vector if the file
// cannot be opened. The bytes are read while dir is still in scope.
std::vector<uint8_t> WriteAll(const std::vector<std::unique_ptr<CxImage>> &pages) {
    TempDir dir;
    std::string path = (dir / "pages.tif").string();
    FILE *file = std::fopen(path.c_str(), "w+b");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    {
        // The inner block destroys the encoder before fclose, so the stream is still open for
        // anything the destructor does.
        imaging::TiffEncoder encoder(file);
        std::string error;
        for (const auto &page : pages)
            EXPECT_TRUE(encoder.AddPage(*page, error)) << error;
        EXPECT_TRUE(encoder.Finish(error)) << error;
    }
    std::fclose(file);
    return ReadBytes(path);
}

TEST(TiffEncoder, PagesRoundTripExactly) {
    std::vector<std::unique_ptr<CxImage>> pages;
    for (size_t i = 0; i < kPages.size(); ++i)
        pages.push_back(MakePage(kPages[i], static_cast<uint32_t>(i)));
    std::vector<uint8_t> bytes = WriteAll(pages);
    ASSERT_FALSE(bytes.empty());

    // Every page is decoded separately from the same buffer by its index n.
    for (uint32_t n = 0; n < kPages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        const CxImage &source = *pages[n];
        CxImage decoded;
        ASSERT_TRUE(imaging::DecodeTiff(decoded, bytes.data(), bytes.size(), n))
            << decoded.GetLastError();
        // Each page must report the full frame count, not just its own.
        EXPECT_EQ(decoded.GetNumFrames(), kPages.size());
        EXPECT_EQ(decoded.GetXDPI(), kPages[n].dpi);
        EXPECT_EQ(decoded.GetYDPI(), kPages[n].dpi * 2);
        ASSERT_EQ(decoded.GetWidth(), source.GetWidth());
        ASSERT_EQ(decoded.GetHeight(), source.GetHeight());
        // Only bilevel-ness has to survive. Other depths may change on the way back, which is why
        // the comparison below uses colours, not indices.
        EXPECT_EQ(decoded.GetBpp() == 1, source.GetBpp() == 1);
        EXPECT_EQ(decoded.AlphaIsValid(), source.AlphaIsValid());
        // Colours are compared instead of indices, so a reordered palette still passes.
        // ASSERT_TRUE returns from the test, so the first mismatching pixel ends it.
        for (uint32_t y = 0; y < source.GetHeight(); ++y)
            for (uint32_t x = 0; x < source.GetWidth(); ++x) {
                RGBQUAD a = source.GetPixelColor(x, y);
                RGBQUAD b = decoded.GetPixelColor(x, y);
                ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen &&
                            a.rgbBlue == b.rgbBlue)
                    << "pixel " << x << "," << y;
                if (source.AlphaIsValid()) {
                    ASSERT_EQ(decoded.AlphaGetRow(y)[x], source.AlphaGetRow(y)[x]);
                }
            }
    }
}

// The tags chosen for each kind of page, read back with libtiff itself.
TEST(TiffEncoder, CompressionAndLayoutTags) {
    std::vector<std::unique_ptr<CxImage>> pages;
    for (size_t i = 0; i < kPages.size(); ++i)
        pages.push_back(MakePage(kPages[i], static_cast<uint32_t>(i)));
    std::vector<uint8_t> bytes = WriteAll(pages);
    // The bytes are copied to a file because TIFFOpen reads from a path.
    TempDir dir;
    std::string path = (dir / "copy.tif").string();
    FILE *copy = std::fopen(path.c_str(), "wb");
    ASSERT_NE(copy, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), copy);
    std::fclose(copy);

    struct Expected {
        uint16_t compression, photometric, bitsPerSample, samplesPerPixel;
    };
    // The rows follow kPages order. The bilevel page is expected as G4 fax min-is-white, and the
    // alpha page as RGB with a fourth sample.
    const Expected expected[] = {
        {COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1},
        {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_PALETTE, 4, 1},
        {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, 8, 1},
        {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_PALETTE, 8, 1},
        {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 8, 3},
        {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 8, 4},
    };
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    for (uint16_t n = 0; n < kPages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        ASSERT_TRUE(TIFFSetDirectory(tif, n));
        // Each field starts at a value no expected row uses, so a missing tag fails its EXPECT_EQ.
        // The page number is additionally guarded by the return value of TIFFGetField.
        uint16_t compression = 0, photometric = 0, bps = 0, spp = 0, page = 99, total = 99;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        EXPECT_EQ(compression, expected[n].compression);
        EXPECT_EQ(photometric, expected[n].photometric);
        EXPECT_EQ(bps, expected[n].bitsPerSample);
        EXPECT_EQ(spp, expected[n].samplesPerPixel);
        // TIFFTAG_PAGENUMBER fills two uint16 values, this page and the total. The page value must
        // equal the zero-based directory index.
        ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &page, &total));
        EXPECT_EQ(page, n);
        // The horizontal predictor is required only on RGB pages.
        if (photometric == PHOTOMETRIC_RGB) {
            uint16_t predictor = 0;
            TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
            EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
        }
    }
    TIFFClose(tif);
}

// Black stays black through the min-is-white page whichever index the source uses.
TEST(TiffEncoder, BilevelBitsFollowBlackNotTheIndex) {
    // The same pixels are written under both palette orders, so the encoder must choose bits by
    // colour.
    for (bool blackAtZero : {true, false}) {
        CxImage page;
        page.Create(8, 1, 1, CXIMAGE_FORMAT_UNKNOWN);
        page.SetPaletteColor(blackAtZero ? 0 : 1, MakeRGBQuad(0, 0, 0));
        page.SetPaletteColor(blackAtZero ? 1 : 0, MakeRGBQuad(255, 255, 255));
        // 0xF0 sets the four high bits, which are pixels 0 to 3. With blackAtZero, index 1 is
        // white and the left half decodes to red 255; otherwise the left half decodes to 0.
        page.GetRow(0)[0] = 0xF0; // left half index 1
        std::vector<std::unique_ptr<CxImage>> pages;
        // WriteAll takes owned pages, so the stack image is copied into a heap one.
        pages.push_back(std::make_unique<CxImage>());
        pages.back()->Copy(page);
        auto bytes = WriteAll(pages);
        CxImage decoded;
        ASSERT_TRUE(imaging::DecodeTiff(decoded, bytes.data(), bytes.size(), 0));
        uint8_t leftRed = blackAtZero ? 255 : 0;
        EXPECT_EQ(decoded.GetPixelColor(0, 0).rgbRed, leftRed);
        EXPECT_EQ(decoded.GetPixelColor(7, 0).rgbRed, 255 - leftRed);
    }
}

TEST(TiffEncoder, StreamFailuresAreReported) {
    TempDir dir;
    std::string path = (dir / "readonly.tif").string();
    // Creates an empty file and then reopens it "rb", so every write the encoder attempts fails.
    std::fclose(std::fopen(path.c_str(), "wb"));
    CxImage page;
    page.Create(16, 16, 1, CXIMAGE_FORMAT_UNKNOWN);

    FILE *readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    {
        imaging::TiffEncoder encoder(readOnly);
        std::string error;
        bool added = encoder.AddPage(page, error);
        // Finish runs only if AddPage succeeded. Either call may be the one that sets the error,
        // and the error must contain "Cannot write TIFF".
        bool finished = added && encoder.Finish(error);
        EXPECT_FALSE(finished);
        EXPECT_NE(error.find("Cannot write TIFF"), std::string::npos) << error;
    }
    std::fclose(readOnly);

    // Unbuffered, so that the device's "no space" reaches the first write.
    FILE *full = std::fopen("/dev/full", "w+b");
    // The /dev/full part is skipped where the device cannot be opened.
    if (full != nullptr) {
        // setvbuf has to come before any other operation on the stream, so it follows fopen
        // directly.
        std::setvbuf(full, nullptr, _IONBF, 0);
        imaging::TiffEncoder encoder(full);
        std::string error;
        bool added = encoder.AddPage(page, error);
        bool finished = added && encoder.Finish(error);
        EXPECT_FALSE(finished);
        EXPECT_FALSE(error.empty());
        std::fclose(full);
    }

    // Even with no stream at all, Finish must fail and leave a message.
    imaging::TiffEncoder nothing(nullptr);
    std::string error;
    EXPECT_FALSE(nothing.Finish(error));
    EXPECT_FALSE(error.empty());
}

} // namespace
