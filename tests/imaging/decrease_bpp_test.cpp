// Reduction of colour depth: the black-and-white rule at its boundary (sums 382/383, greys
// 127/128, primaries and secondaries), palette images decided by their entries' colours,
// what the reduced image keeps (alpha, resolution, the look of its transparency), and reduction
// to 4 and 8 bits by nearest colour with ties going to the lower index.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ximage.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The reference rule, stated as nearest entry by squared distance (black wins a tie,
// which cannot happen with these two entries).
uint8_t NearerOfBlackAndWhite(Rgb c) {
    const int toBlack = c.r * c.r + c.g * c.g + c.b * c.b;
    const int toWhite =
        (255 - c.r) * (255 - c.r) + (255 - c.g) * (255 - c.g) + (255 - c.b) * (255 - c.b);
    return toWhite < toBlack ? 1 : 0;
}

void SetRgb(CxImage &image, uint32_t x, uint32_t y, Rgb c) {
    uint8_t *p = image.GetRow(y) + 3 * static_cast<size_t>(x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

void ExpectBlackWhiteTable(const CxImage &image) {
    ASSERT_EQ(image.GetNumColors(), 2u);
    const RGBQUAD black = image.GetPaletteColor(0);
    const RGBQUAD white = image.GetPaletteColor(1);
    EXPECT_EQ(black.rgbRed + black.rgbGreen + black.rgbBlue + black.rgbReserved, 0);
    EXPECT_EQ(white.rgbRed, 255);
    EXPECT_EQ(white.rgbGreen, 255);
    EXPECT_EQ(white.rgbBlue, 255);
    EXPECT_EQ(white.rgbReserved, 0);
}

struct ColourCase {
    const char *name;
    Rgb colour;
    uint8_t index; // 0 black, 1 white
};

const ColourCase kColourCases[] = {
    {"Sum383", {128, 128, 127}, 1},    {"Sum382", {127, 128, 127}, 0},
    {"Grey127", {127, 127, 127}, 0},   {"Grey128", {128, 128, 128}, 1},
    {"Black", {0, 0, 0}, 0},           {"White", {255, 255, 255}, 1},
    {"Red", {255, 0, 0}, 0},           {"Green", {0, 255, 0}, 0},
    {"Blue", {0, 0, 255}, 0},          {"Yellow", {255, 255, 0}, 1},
    {"Cyan", {0, 255, 255}, 1},        {"Magenta", {255, 0, 255}, 1},
    {"Lopsided383", {255, 128, 0}, 1}, {"Lopsided382", {0, 127, 255}, 0},
};

class BlackWhiteRuleTest : public testing::TestWithParam<ColourCase> {};

// Each colour is tried at every position of a byte, so the eight-pixels-at-a-time path
// and the row tail are both covered.
TEST_P(BlackWhiteRuleTest, TrueColourPixel) {
    const ColourCase &c = GetParam();
    ASSERT_EQ(NearerOfBlackAndWhite(c.colour), c.index) << "the table itself is wrong";
    const uint32_t width = 21;
    CxImage image;
    ASSERT_NE(image.Create(width, 2, 24, 0), nullptr);
    const Rgb other = c.index ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    for (uint32_t x = 0; x < width; ++x) {
        SetRgb(image, x, 0, x % 3 == 1 ? c.colour : other);
        SetRgb(image, x, 1, c.colour);
    }
    ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
    ASSERT_EQ(image.GetBpp(), 1u);
    ExpectBlackWhiteTable(image);
    for (uint32_t x = 0; x < width; ++x) {
        EXPECT_EQ(image.GetPixelIndex(x, 0), x % 3 == 1 ? c.index : 1 - c.index) << x;
        EXPECT_EQ(image.GetPixelIndex(x, 1), c.index) << x;
    }
}

TEST_P(BlackWhiteRuleTest, PaletteEntry) {
    const ColourCase &c = GetParam();
    for (uint32_t bpp : {4u, 8u}) {
        CxImage image;
        ASSERT_NE(image.Create(3, 1, bpp, 0), nullptr);
        image.SetPaletteColor(2, MakeRGBQuad(c.colour.r, c.colour.g, c.colour.b));
        image.SetPixelIndex(1, 0, 2);
        ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
        EXPECT_EQ(image.GetPixelIndex(1, 0), c.index) << bpp;
        EXPECT_EQ(image.GetPixelIndex(0, 0), 0) << bpp; // entry 0 of the grey ramp
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, BlackWhiteRuleTest, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<ColourCase> &info) {
                             return info.param.name;
                         });

TEST(DecreaseBppTest, EveryTrueColourPixelFollowsTheNearestColourRule) {
    // A deterministic spread of colours near and far from the boundary.
    const uint32_t width = 37, height = 29;
    CxImage image;
    ASSERT_NE(image.Create(width, height, 24, 0), nullptr);
    std::vector<Rgb> colours;
    uint32_t state = 12345;
    for (uint32_t i = 0; i < width * height; ++i) {
        state = state * 1103515245u + 12345u;
        Rgb c{static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16),
              static_cast<uint8_t>(state >> 8)};
        if (i % 4 == 0) // pull a quarter of them onto the boundary region
            c.b = static_cast<uint8_t>(std::min(255, std::max(0, 383 - c.r - c.g)));
        colours.push_back(c);
        SetRgb(image, i % width, i / width, c);
    }
    ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
    for (uint32_t i = 0; i < width * height; ++i)
        ASSERT_EQ(image.GetPixelIndex(i % width, i / width), NearerOfBlackAndWhite(colours[i]))
            << "pixel " << i;
}

// Every width from 1 to 40 on random colours: the paths that take sixteen and eight
// pixels at a time and the single pixels after them must all agree with the rule, and the
// fill bits after the last pixel of each row stay 0.
TEST(DecreaseBppTest, EveryWidthAgreesWithTheRuleAndLeavesFillBitsClear) {
    uint32_t state = 987654321;
    for (uint32_t width = 1; width <= 40; ++width) {
        SCOPED_TRACE(width);
        const uint32_t height = 3;
        CxImage image;
        ASSERT_NE(image.Create(width, height, 24, 0), nullptr);
        std::vector<Rgb> colours;
        for (uint32_t i = 0; i < width * height; ++i) {
            state = state * 1664525u + 1013904223u;
            Rgb c{static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16),
                  static_cast<uint8_t>(state >> 8)};
            if (i % 3 == 0) // right at the boundary: sums of 382 and 383
                c.b = static_cast<uint8_t>(
                    std::clamp(382 + static_cast<int>(i % 2) - c.r - c.g, 0, 255));
            colours.push_back(c);
            SetRgb(image, i % width, i / width, c);
        }
        ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
        ASSERT_EQ(image.GetBpp(), 1u);
        for (uint32_t i = 0; i < width * height; ++i)
            ASSERT_EQ(image.GetPixelIndex(i % width, i / width), NearerOfBlackAndWhite(colours[i]))
                << "pixel " << i % width << "," << i / width;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t *row = image.GetRow(y);
            for (uint32_t bit = width; bit < image.GetEffWidth() * 8; ++bit)
                ASSERT_EQ((row[bit >> 3] >> (7 - (bit & 7))) & 1, 0) << "fill bit " << bit;
        }
    }
}

TEST(DecreaseBppTest, PaletteImagesAreDecidedByTheColourOfEachEntry) {
    CxImage image;
    ASSERT_NE(image.Create(4, 1, 8, 0), nullptr);
    // Entries 10 and 250 hold the same light colour, 3 and 200 the same dark one: the
    // index itself must play no part.
    image.SetPaletteColor(10, MakeRGBQuad(200, 100, 90));
    image.SetPaletteColor(250, MakeRGBQuad(200, 100, 90));
    image.SetPaletteColor(3, MakeRGBQuad(20, 200, 40));
    image.SetPaletteColor(200, MakeRGBQuad(20, 200, 40));
    const uint8_t indices[] = {10, 250, 3, 200};
    for (uint32_t x = 0; x < 4; ++x)
        image.SetPixelIndex(x, 0, indices[x]);
    ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
    EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(3, 0), 0);
    ExpectBlackWhiteTable(image);
}

TEST(DecreaseBppTest, KeepsAlphaResolutionTypeAndMovesTheTransparentColourIntoAlpha) {
    CxImage image;
    ASSERT_NE(image.Create(9, 2, 24, CXIMAGE_FORMAT_PNG), nullptr);
    SetRgb(image, 4, 1, {255, 255, 255});
    SetRgb(image, 2, 0, {7, 6, 5}); // the transparent colour
    ASSERT_TRUE(image.AlphaCreate());
    for (uint32_t x = 0; x < 9; ++x)
        image.AlphaGetRow(1)[x] = static_cast<uint8_t>(x * 20);
    image.AlphaGetRow(0)[0] = 0; // fully transparent: still decided by its colour
    image.SetXDPI(300);
    image.SetYDPI(200);
    image.SetTransColor(MakeRGBQuad(7, 6, 5));
    image.EnableTransColor(true);

    ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
    EXPECT_EQ(image.GetWidth(), 9u);
    EXPECT_EQ(image.GetHeight(), 2u);
    ASSERT_TRUE(image.AlphaIsValid());
    for (uint32_t x = 0; x < 9; ++x)
        EXPECT_EQ(image.AlphaGetRow(1)[x], x * 20);
    EXPECT_EQ(image.AlphaGetRow(0)[0], 0);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 255);
    // The colour named pixels of the old depth; as alpha it stays with its pixel.
    EXPECT_EQ(image.AlphaGetRow(0)[2], 0);
    EXPECT_FALSE(image.IsTransColorEnabled());
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(4, 1), 1);
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 200);
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_PNG));
}

// A palette image's transparency (a transparent index, an alpha palette) belongs to
// entries the reduction replaces: it becomes the alpha of each pixel, combined with an
// alpha channel already there, and a table that hides nothing leaves no alpha behind.
TEST(DecreaseBppTest, PaletteTransparencyBecomesEachPixelsAlpha) {
    struct Case {
        const char *name;
        int transIndex;    // -1: none
        bool alphaPalette; // fourth bytes below are alpha
        uint8_t fourth[4]; // of entries 0..3
        bool channel;      // an alpha channel of 128 everywhere before
        int expected[4];   // alpha of a pixel of each entry after; -1: no channel
    };
    const Case cases[] = {
        {"transparent index", 2, false, {0, 0, 0, 0}, false, {255, 255, 0, 255}},
        {"alpha palette", -1, true, {0, 128, 255, 255}, false, {0, 128, 255, 255}},
        {"index and alpha palette", 3, true, {255, 64, 255, 255}, false, {255, 64, 255, 0}},
        {"with an alpha channel", -1, true, {0, 255, 255, 255}, true, {0, 128, 128, 128}},
        {"opaque alpha palette", -1, true, {255, 255, 255, 255}, false, {-1, -1, -1, -1}},
        {"alpha palette of zeros", -1, true, {0, 0, 0, 0}, false, {-1, -1, -1, -1}},
        {"nothing", -1, false, {0, 0, 0, 0}, false, {-1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        ASSERT_NE(image.Create(4, 1, 8, CXIMAGE_FORMAT_PNG), nullptr);
        const Rgb colours[4] = {{0, 0, 0}, {255, 255, 255}, {200, 10, 10}, {250, 250, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            image.SetPaletteColor(
                i, MakeRGBQuad(colours[i].r, colours[i].g, colours[i].b, c.fourth[i]));
            image.SetPixelIndex(i, 0, static_cast<uint8_t>(i));
        }
        image.SetTransIndex(c.transIndex);
        image.AlphaPaletteEnable(c.alphaPalette);
        if (c.channel) {
            ASSERT_TRUE(image.AlphaCreate());
            std::memset(image.AlphaGetRow(0), 128, 4);
        }

        ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
        ExpectBlackWhiteTable(image);
        EXPECT_EQ(image.GetTransIndex(), -1);
        EXPECT_FALSE(image.AlphaPaletteIsEnabled());
        // Every pixel is still decided by its colour alone.
        const uint8_t indices[4] = {0, 1, 0, 1};
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetPixelIndex(x, 0), indices[x]) << x;
        if (c.expected[0] < 0) {
            EXPECT_FALSE(image.AlphaIsValid());
            continue;
        }
        ASSERT_TRUE(image.AlphaIsValid());
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(image.AlphaGetRow(0)[x], c.expected[x]) << x;
    }
}

TEST(DecreaseBppTest, AnImageAlreadyAtTheDepthIsLeftAlone) {
    CxImage image;
    ASSERT_NE(image.Create(10, 3, 1, 0), nullptr);
    // A white-then-black table, which a reduction would reorder.
    image.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    image.SetPixelIndex(3, 1, 1);
    std::vector<uint8_t> before(image.GetRow(0), image.GetRow(0) + image.GetSizeOfPixels());
    ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
    EXPECT_EQ(std::memcmp(image.GetRow(0), before.data(), before.size()), 0);
    EXPECT_EQ(image.GetPaletteColor(0).rgbRed, 255);
}

TEST(DecreaseBppTest, RefusesEmptyImagesAndDepthsItCannotReduceTo) {
    CxImage empty;
    EXPECT_FALSE(empty.DecreaseBpp(1, false, nullptr, 0));
    CxImage image;
    ASSERT_NE(image.Create(2, 2, 4, 0), nullptr);
    EXPECT_FALSE(image.DecreaseBpp(8, false, nullptr, 0)); // that is an increase
    EXPECT_FALSE(image.DecreaseBpp(2, false, nullptr, 0));
    EXPECT_EQ(image.GetBpp(), 4u);
}

TEST(DecreaseBppTest, ToAGivenPaletteByNearestColourWithTiesToTheLowerIndex) {
    RGBQUAD table[16] = {};
    for (auto &entry : table)
        entry = MakeRGBQuad(0, 0, 255); // unused entries: far from everything below
    table[2] = MakeRGBQuad(100, 0, 0);
    table[5] = MakeRGBQuad(200, 0, 0);
    table[9] = MakeRGBQuad(100, 0, 0); // same as 2: index 2 must win
    CxImage image;
    ASSERT_NE(image.Create(4, 1, 24, 0), nullptr);
    SetRgb(image, 0, 0, {110, 0, 0});
    SetRgb(image, 1, 0, {190, 0, 0});
    SetRgb(image, 2, 0, {150, 0, 0}); // equally far from 100 and 200: lower index
    SetRgb(image, 3, 0, {0, 0, 250});
    ASSERT_TRUE(image.DecreaseBpp(4, false, table, 0));
    EXPECT_EQ(image.GetBpp(), 4u);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 2);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 5);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 2);
    EXPECT_EQ(image.GetPixelIndex(3, 0), 0);
    EXPECT_EQ(std::memcmp(image.GetPalette(), table, sizeof table), 0);
}

TEST(DecreaseBppTest, ToEightBitGreyByDefault) {
    CxImage image;
    ASSERT_NE(image.Create(3, 1, 24, 0), nullptr);
    SetRgb(image, 0, 0, {0, 0, 0});
    SetRgb(image, 1, 0, {77, 77, 77});
    SetRgb(image, 2, 0, {255, 255, 255});
    ASSERT_TRUE(image.DecreaseBpp(8, false, nullptr, 0));
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 77);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 255);
}

} // namespace
