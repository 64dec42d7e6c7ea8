// The PNG and JPEG writers, checked by reading their output back through the decoders:
// PNG round trips are exact (depth, colour table, pixels, alpha, transparency and
// resolution), JPEG round trips close; write failures and empty images are reported.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs.h"
#include "encoders.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using EncodeFunction = std::function<bool(const CxImage &, FILE *, std::string &)>;

// Runs one encoder into an anonymous temporary file and returns what it wrote. Failures are
// non-fatal EXPECTs, so the function still reads back and returns whatever bytes are there.
std::vector<uint8_t> EncodeToBytes(const CxImage &image, const EncodeFunction &encode) {
    FILE *file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::string error;
    EXPECT_TRUE(encode(image, file, error)) << error;
    EXPECT_TRUE(error.empty());
    // The file starts empty, so the position after encoding is the number of bytes written; rewind
    // is needed before reading them back.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

bool WritePng(const CxImage &image, FILE *file, std::string &error) {
    return imaging::EncodePng(image, file, error);
}

// Binds the quality so the JPEG writer fits the same three-argument signature as the PNG one.
EncodeFunction WriteJpeg(int quality) {
    return [quality](const CxImage &image, FILE *file, std::string &error) {
        return imaging::EncodeJpeg(image, file, quality, error);
    };
}

// A picture with something in every pixel: indices cycle, colours vary in both directions.
void Fill(CxImage &image) {
    // Paletted images get index (x * 7 + y * 3) modulo the colour count, e.g. x = 2, y = 1 in a
    // 1-bit image gives 17 % 2 = 1. Deeper images get three bytes per pixel written straight into
    // the row.
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            if (image.GetBpp() <= 8) {
                image.SetPixelIndex(x, y,
                                    static_cast<uint8_t>((x * 7 + y * 3) % image.GetNumColors()));
            } else {
                uint8_t *p = image.GetRow(y) + 3 * x;
                // The first byte ramps across the width and the second down the height; at width
                // 33, x = 32 gives 32 * 255 / 33 = 247. The third stays within 128..191.
                p[0] = static_cast<uint8_t>(x * 255 / image.GetWidth());
                p[1] = static_cast<uint8_t>(y * 255 / image.GetHeight());
                p[2] = static_cast<uint8_t>(128 + (x + y) % 64);
            }
        }
}

// The alpha plane must be created before its rows are written; if creation fails, the ASSERT
// returns from this function only. Values are (x * 37 + y * 11) % 256, e.g. 48 at x = 1, y = 1.
void FillAlpha(CxImage &image) {
    ASSERT_TRUE(image.AlphaCreate());
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            image.AlphaGetRow(y)[x] = static_cast<uint8_t>((x * 37 + y * 11) % 256);
}

// The alpha a viewer uses for a pixel: the plane, the alpha palette, or opaque.
int AlphaAt(const CxImage &image, uint32_t x, uint32_t y) {
    // The alpha plane wins over the alpha palette, whose level is read from the colour's reserved
    // byte.
    if (image.AlphaIsValid())
        return image.AlphaGetRow(y)[x];
    if (image.AlphaPaletteIsEnabled())
        return image.GetPixelColor(x, y).rgbReserved;
    return 255;
}

struct PngCase {
    const char *what;
    std::function<void(CxImage &)> make;
    // Usually the source depth; 8-bit grey with an alpha plane comes back as 24 bits.
    uint32_t decodedBpp; // the depth it comes back with
};

TEST(PngEncoder, RoundTripsExactly) {
    const std::vector<PngCase> cases = {
        {"1-bit black and white",
         [](CxImage &i) {
             i.Create(37, 5, 1, 0);
             Fill(i);
             i.SetXDPI(300);
             i.SetYDPI(300);
         },
         1},
        {"1-bit two colours",
         [](CxImage &i) {
             i.Create(9, 3, 1, 0);
             Fill(i);
             i.SetPaletteColor(0, MakeRGBQuad(200, 0, 0));
             i.SetPaletteColor(1, MakeRGBQuad(0, 0, 200));
         },
         1},
        {"4-bit palette, odd width",
         [](CxImage &i) {
             // An odd width of five leaves the last 4-bit byte of each row half used.
             i.Create(5, 4, 4, 0);
             for (uint32_t n = 0; n < 16; ++n)
                 i.SetPaletteColor(
                     n, MakeRGBQuad(uint8_t(n * 16), uint8_t(255 - n * 9), uint8_t(n * 3)));
             Fill(i);
         },
         4},
        {"4-bit grey ramp",
         [](CxImage &i) {
             i.Create(6, 6, 4, 0);
             Fill(i);
         },
         4},
        {"8-bit grey with a transparent index",
         [](CxImage &i) {
             i.Create(16, 16, 8, 0);
             Fill(i);
             // Index 21 occurs in the image: Fill gives 3 * 7 + 0 * 3 = 21 at x = 3, y = 0.
             i.SetTransIndex(21);
         },
         8},
        {"8-bit palette with a transparent index",
         [](CxImage &i) {
             i.Create(16, 16, 8, 0);
             for (uint32_t n = 0; n < 256; ++n)
                 i.SetPaletteColor(n, MakeRGBQuad(uint8_t(n), uint8_t(n * 3), uint8_t(255 - n)));
             Fill(i);
             // Index 3 occurs at x = 0, y = 1.
             i.SetTransIndex(3);
         },
         8},
        {"8-bit alpha palette",
         [](CxImage &i) {
             i.Create(16, 16, 8, 0);
             for (uint32_t n = 0; n < 256; ++n)
                 i.SetPaletteColor(n, MakeRGBQuad(uint8_t(n * 5), uint8_t(n), 9, uint8_t(n * 7)));
             Fill(i);
             i.AlphaPaletteEnable(true);
         },
         8},
        {"24-bit",
         [](CxImage &i) {
             i.Create(33, 17, 24, 0);
             Fill(i);
             i.SetXDPI(200);
             i.SetYDPI(150);
         },
         24},
        {"24-bit with a transparent colour",
         [](CxImage &i) {
             i.Create(8, 8, 24, 0);
             Fill(i);
             i.SetTransColor(MakeRGBQuad(1, 2, 3));
             i.EnableTransColor(true);
         },
         24},
        {"24-bit with alpha",
         [](CxImage &i) {
             i.Create(19, 7, 24, 0);
             Fill(i);
             FillAlpha(i);
         },
         24},
        {"8-bit grey with alpha",
         [](CxImage &i) {
             i.Create(19, 7, 8, 0);
             Fill(i);
             FillAlpha(i);
         },
         24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CxImage source;
        c.make(source);
        ASSERT_TRUE(source.IsValid());
        auto bytes = EncodeToBytes(source, WritePng);
        CxImage back;
        ASSERT_TRUE(imaging::DecodePng(back, bytes.data(), bytes.size(), 0)) << back.GetLastError();
        ASSERT_EQ(back.GetWidth(), source.GetWidth());
        ASSERT_EQ(back.GetHeight(), source.GetHeight());
        EXPECT_EQ(back.GetBpp(), c.decodedBpp);
        EXPECT_EQ(back.GetXDPI(), source.GetXDPI());
        EXPECT_EQ(back.GetYDPI(), source.GetYDPI());
        EXPECT_EQ(back.GetTransIndex(), source.GetTransIndex());
        EXPECT_EQ(back.IsTransColorEnabled(), source.IsTransColorEnabled());
        if (source.IsTransColorEnabled()) {
            RGBQUAD key = back.GetTransColor();
            // Packing the three channels into one number lets a single check cover all of them: 1
            // + 512 + 196608.
            EXPECT_EQ(key.rgbRed + key.rgbGreen * 256 + key.rgbBlue * 65536,
                      1 + 2 * 256 + 3 * 65536);
        }
        // Counts pixels whose colour or alpha differs; a pixel can count twice if its palette
        // index differs as well.
        size_t wrong = 0;
        for (uint32_t y = 0; y < source.GetHeight(); ++y)
            for (uint32_t x = 0; x < source.GetWidth(); ++x) {
                RGBQUAD a = source.GetPixelColor(x, y);
                RGBQUAD b = back.GetPixelColor(x, y);
                if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue ||
                    AlphaAt(source, x, y) != AlphaAt(back, x, y))
                    ++wrong;
                // Indices are compared only for paletted sources that came back at the same depth,
                // since otherwise the indices mean different things.
                if (source.GetBpp() <= 8 && c.decodedBpp == source.GetBpp() &&
                    source.GetPixelIndex(x, y) != back.GetPixelIndex(x, y))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// Mean absolute difference per channel over the whole image, so 2.0 means two levels off on
// average. Both images are read at a's size.
double MeanDifference(const CxImage &a, const CxImage &b) {
    double sum = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p = a.GetPixelColor(x, y);
            RGBQUAD q = b.GetPixelColor(x, y);
            sum += std::abs(p.rgbRed - q.rgbRed) + std::abs(p.rgbGreen - q.rgbGreen) +
                   std::abs(p.rgbBlue - q.rgbBlue);
        }
    return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

// Each case is written at quality 95. The tolerance is looser for sharp-edged content such as the
// 1-bit image.
TEST(JpegEncoder, RoundTripsClose) {
    struct Case {
        const char *what;
        std::function<void(CxImage &)> make;
        uint32_t decodedBpp;
        double maxMean;
    };
    const std::vector<Case> cases = {
        {"24-bit",
         [](CxImage &i) {
             i.Create(64, 48, 24, 0);
             Fill(i);
             i.SetXDPI(300);
             i.SetYDPI(200);
         },
         24, 2.0},
        {"8-bit grey",
         [](CxImage &i) {
             i.Create(64, 48, 8, 0);
             Fill(i);
         },
         8, 4.0},
        // Grey palettes of any depth are written as grey; a scan's hard edges ring a little.
        {"1-bit black and white",
         [](CxImage &i) {
             i.Create(64, 48, 1, 0);
             Fill(i);
         },
         8, 12.0},
        {"4-bit colour palette",
         [](CxImage &i) {
             i.Create(64, 48, 4, 0);
             for (uint32_t n = 0; n < 16; ++n)
                 i.SetPaletteColor(n, MakeRGBQuad(uint8_t(n * 16), 100, uint8_t(255 - n * 16)));
             // Index x / 4 draws sixteen four-pixel bands, one for each palette entry.
             for (uint32_t y = 0; y < 48; ++y)
                 for (uint32_t x = 0; x < 64; ++x)
                     i.SetPixelIndex(x, y, uint8_t(x / 4));
         },
         24, 4.0},
        {"24-bit with alpha (dropped)",
         [](CxImage &i) {
             i.Create(32, 32, 24, 0);
             Fill(i);
             FillAlpha(i);
         },
         24, 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CxImage source;
        c.make(source);
        auto bytes = EncodeToBytes(source, WriteJpeg(95));
        CxImage back;
        ASSERT_TRUE(imaging::DecodeJpeg(back, bytes.data(), bytes.size(), 0))
            << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), c.decodedBpp);
        EXPECT_EQ(back.GetWidth(), source.GetWidth());
        EXPECT_EQ(back.GetHeight(), source.GetHeight());
        EXPECT_EQ(back.GetXDPI(), source.GetXDPI());
        EXPECT_EQ(back.GetYDPI(), source.GetYDPI());
        // JPEG keeps no alpha, so the alpha plane of the last case must not come back.
        EXPECT_FALSE(back.AlphaIsValid());
        EXPECT_LE(MeanDifference(source, back), c.maxMean);
    }
}

// Quality 10 must give fewer bytes than 98 and a larger mean difference.
TEST(JpegEncoder, QualityTradesSizeForFidelity) {
    CxImage source;
    source.Create(64, 64, 24, 0);
    Fill(source);
    auto low = EncodeToBytes(source, WriteJpeg(10));
    auto high = EncodeToBytes(source, WriteJpeg(98));
    EXPECT_LT(low.size(), high.size());
    CxImage lowBack;
    CxImage highBack;
    ASSERT_TRUE(imaging::DecodeJpeg(lowBack, low.data(), low.size(), 0));
    ASSERT_TRUE(imaging::DecodeJpeg(highBack, high.data(), high.size(), 0));
    EXPECT_LT(MeanDifference(source, highBack), MeanDifference(source, lowBack));
}

// ----- failures -----------------------------------------------------------------------

TEST(Encoders, ReportAStreamThatCannotBeWritten) {
    testsupport::TempDir dir;
    auto path = dir / "read-only.bin";
    {
        // Creates the file empty so it can then be opened read-only.
        std::FILE *make = std::fopen(path.c_str(), "wb");
        ASSERT_NE(make, nullptr);
        std::fclose(make);
    }
    CxImage image;
    image.Create(64, 64, 24, 0);
    Fill(image);
    const std::vector<std::pair<const char *, EncodeFunction>> encoders = {{"PNG", WritePng},
                                                                           {"JPEG", WriteJpeg(90)}};
    for (const auto &[name, encode] : encoders) {
        SCOPED_TRACE(name);
        // A stream opened for reading makes every write fail, and the encoder must report it with
        // the text naming its format.
        FILE *file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::string error;
        EXPECT_FALSE(encode(image, file, error));
        EXPECT_NE(error.find(std::string("cannot write ") + name), std::string::npos) << error;
        std::fclose(file);
    }
}

// A default-constructed image has nothing to encode; each encoder must fail and fill the error
// text.
TEST(Encoders, RefuseAnEmptyImage) {
    CxImage empty;
    FILE *file = std::tmpfile();
    std::string error;
    EXPECT_FALSE(imaging::EncodePng(empty, file, error));
    EXPECT_FALSE(error.empty());
    // Clearing the text between calls makes the JPEG check independent of the PNG one.
    error.clear();
    EXPECT_FALSE(imaging::EncodeJpeg(empty, file, 90, error));
    EXPECT_FALSE(error.empty());
    std::fclose(file);
}

} // namespace
