// Flattening transparency for printing: the alpha-weighted mix with the transparent
// colour, rounded to nearest, from an alpha channel, from a colour table with alpha bytes,
// and from both; the result is 24 bits without alpha, and an opaque image is left alone.
#include <gtest/gtest.h>

#include "ximage.h"

namespace {

struct MixCase {
    uint8_t colour, background, alpha, expected;
};

// Expected values worked out by hand: round((c * a + b * (255 - a)) / 255).
const MixCase kMixCases[] = {
    {200, 255, 0, 255},  {200, 255, 255, 200}, {0, 255, 128, 127}, {0, 255, 127, 128},
    {255, 0, 128, 128},  {255, 0, 1, 1},       {100, 50, 51, 60},  {10, 20, 153, 14},
    {255, 255, 77, 255}, {0, 0, 200, 0},
};

TEST(AlphaStripTest, MixesEachChannelWithTheTransparentColour) {
    for (const MixCase &c : kMixCases) {
        CxImage image;
        ASSERT_NE(image.Create(1, 1, 24, 0), nullptr);
        uint8_t *p = image.GetRow(0);
        p[0] = c.colour; // blue
        p[1] = 0;        // green, mixed with a green background of c.background / 2
        p[2] = c.colour; // red
        ASSERT_TRUE(image.AlphaCreate());
        image.AlphaGetRow(0)[0] = c.alpha;
        image.SetTransColor(MakeRGBQuad(c.background, 0, c.background));
        ASSERT_TRUE(image.AlphaStrip());
        EXPECT_EQ(image.GetRow(0)[0], c.expected)
            << int(c.colour) << " over " << int(c.background) << " at " << int(c.alpha);
        EXPECT_EQ(image.GetRow(0)[2], c.expected);
        EXPECT_EQ(image.GetRow(0)[1], 0);
    }
}

TEST(AlphaStripTest, ExhaustiveRoundingAgainstFloatingPoint) {
    // One row per alpha value, one column per colour, over black: every mix once.
    CxImage image;
    ASSERT_NE(image.Create(256, 256, 24, 0), nullptr);
    ASSERT_TRUE(image.AlphaCreate());
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            uint8_t *p = image.GetRow(a) + 3 * c;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(c);
            image.AlphaGetRow(a)[c] = static_cast<uint8_t>(a);
        }
    }
    image.SetTransColor(MakeRGBQuad(255, 0, 30)); // red, green, blue backgrounds
    ASSERT_TRUE(image.AlphaStrip());
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint8_t *p = image.GetRow(a) + 3 * c;
            auto mix = [&](double background) {
                return static_cast<int>((c * a + background * (255 - a)) / 255.0 + 0.5);
            };
            ASSERT_EQ(p[2], mix(255)) << a << "," << c;
            ASSERT_EQ(p[1], mix(0)) << a << "," << c;
            ASSERT_EQ(p[0], mix(30)) << a << "," << c;
        }
    }
}

TEST(AlphaStripTest, LeavesATwentyFourBitImageWithoutAlpha) {
    CxImage image;
    ASSERT_NE(image.Create(3, 2, 1, CXIMAGE_FORMAT_PNG), nullptr);
    image.SetPixelIndex(1, 0, 1);
    ASSERT_TRUE(image.AlphaCreate());
    image.SetXDPI(300);
    image.SetTransIndex(0);
    ASSERT_TRUE(image.AlphaStrip());
    EXPECT_EQ(image.GetBpp(), 24u);
    EXPECT_FALSE(image.AlphaIsValid());
    EXPECT_FALSE(image.AlphaPaletteIsEnabled());
    EXPECT_LT(image.GetTransIndex(), 0);
    EXPECT_FALSE(image.IsTransparent());
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 255); // opaque white stays white
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 0);   // opaque black stays black
}

TEST(AlphaStripTest, PaletteAlphaBytesScaleEachPixel) {
    CxImage image;
    ASSERT_NE(image.Create(4, 1, 8, 0), nullptr);
    // The alpha palette is not switched on: a non-zero fourth byte is enough.
    image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0, 255)); // opaque black
    image.SetPaletteColor(2, MakeRGBQuad(0, 0, 0, 0));   // fully transparent black
    image.SetPaletteColor(3, MakeRGBQuad(0, 0, 0, 51));  // a fifth opaque
    for (uint32_t x = 0; x < 4; ++x)
        image.SetPixelIndex(x, 0, static_cast<uint8_t>(x));
    image.SetTransColor(MakeRGBQuad(255, 255, 255));
    ASSERT_TRUE(image.AlphaStrip());
    ASSERT_EQ(image.GetBpp(), 24u);
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbGreen, 255); // entry 0 has alpha 0 too
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbGreen, 0);
    EXPECT_EQ(image.GetPixelColor(2, 0).rgbGreen, 255);
    EXPECT_EQ(image.GetPixelColor(3, 0).rgbGreen, 204);
}

TEST(AlphaStripTest, ChannelAndPaletteAlphaCombine) {
    CxImage image;
    ASSERT_NE(image.Create(1, 1, 1, 0), nullptr);
    image.SetPaletteColor(0, MakeRGBQuad(0, 0, 0, 102)); // 40 %
    ASSERT_TRUE(image.AlphaCreate());
    image.AlphaGetRow(0)[0] = 128; // about 50 %: about 20 % black over white
    image.SetTransColor(MakeRGBQuad(255, 255, 255));
    ASSERT_TRUE(image.AlphaStrip());
    const int value = image.GetPixelColor(0, 0).rgbRed;
    EXPECT_GE(value, 203);
    EXPECT_LE(value, 205);
}

TEST(AlphaStripTest, OpaqueImagesAreLeftAlone) {
    CxImage image;
    ASSERT_NE(image.Create(2, 2, 8, 0), nullptr);
    image.SetTransIndex(3);     // a transparent index is not alpha
    image.AlphaPaletteEnable(); // switched on, but every fourth byte is 0
    ASSERT_TRUE(image.AlphaStrip());
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(image.GetTransIndex(), 3);
    CxImage empty;
    EXPECT_FALSE(empty.AlphaStrip());
}

} // namespace
