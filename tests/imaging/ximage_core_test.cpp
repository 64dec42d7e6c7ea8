// The image object's storage: creation and its caps, the error text, pixel access at
// every depth, colour table, transparency flags, the alpha plane, the resolution floor,
// and Copy carrying every attribute into an independent object.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ximage.h"

namespace {

bool SameQuad(const RGBQUAD &a, const RGBQUAD &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct CreateCase {
    const char *name;
    uint32_t width, height, bpp;
    uint64_t maxPixels;
    const char *text; // null: success expected
};

class CreateTest : public testing::TestWithParam<CreateCase> {};

TEST_P(CreateTest, ChecksSizesBeforeAllocating) {
    const CreateCase &c = GetParam();
    CxImage image;
    image.SetMaxPixels(c.maxPixels);
    uint8_t *pixels = image.Create(c.width, c.height, c.bpp, CXIMAGE_FORMAT_PNG);
    if (c.text == nullptr) {
        ASSERT_NE(pixels, nullptr);
        EXPECT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetEffWidth(), DibStride(c.width, c.bpp));
        EXPECT_STREQ(image.GetLastError(), "");
    } else {
        EXPECT_EQ(pixels, nullptr);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CreateTest,
    testing::Values(CreateCase{"ZeroWidth", 0, 5, 8, kDefaultMaxPixels, kCreateZeroSizeText},
                    CreateCase{"ZeroHeight", 5, 0, 24, kDefaultMaxPixels, kCreateZeroSizeText},
                    CreateCase{"WidthPastDimensionCap", kMaxDimension + 1, 1, 1, UINT64_MAX,
                               kCreateNoMemoryText},
                    CreateCase{"HeightPastDimensionCap", 1, kMaxDimension + 1, 1, UINT64_MAX,
                               kCreateNoMemoryText},
                    CreateCase{"PastPixelCap", 101, 100, 1, 10'000, kCreateNoMemoryText},
                    CreateCase{"ExactlyAtPixelCap", 100, 100, 1, 10'000, nullptr},
                    CreateCase{"DefaultCapRefusesBomb", 1u << 20, 1u << 20, 1, kDefaultMaxPixels,
                               kCreateNoMemoryText},
                    CreateCase{"UnsupportedDepth", 4, 4, 16, kDefaultMaxPixels,
                               kCreateNoMemoryText},
                    CreateCase{"OneBitOddWidth", 33, 3, 1, kDefaultMaxPixels, nullptr},
                    CreateCase{"FourBit", 7, 2, 4, kDefaultMaxPixels, nullptr},
                    CreateCase{"TrueColour", 5, 2, 24, kDefaultMaxPixels, nullptr}),
    [](const testing::TestParamInfo<CreateCase> &info) { return info.param.name; });

TEST(CreateTest, GivesZeroFilledPixelsAndTheDefaultTable) {
    CxImage image;
    ASSERT_NE(image.Create(13, 4, 4, CXIMAGE_FORMAT_BMP), nullptr);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t i = 0; i < image.GetEffWidth(); ++i)
            ASSERT_EQ(image.GetRow(y)[i], 0) << y << "," << i;
    EXPECT_EQ(image.GetNumColors(), 16u);
    EXPECT_TRUE(SameQuad(image.GetPaletteColor(0), MakeRGBQuad(0, 0, 0)));
    EXPECT_TRUE(SameQuad(image.GetPaletteColor(15), MakeRGBQuad(255, 255, 255)));
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_BMP));

    CxImage bits;
    ASSERT_NE(bits.Create(1, 1, 1, 0), nullptr);
    EXPECT_TRUE(SameQuad(bits.GetPaletteColor(0), MakeRGBQuad(0, 0, 0)));
    EXPECT_TRUE(SameQuad(bits.GetPaletteColor(1), MakeRGBQuad(255, 255, 255)));

    CxImage colour;
    ASSERT_NE(colour.Create(2, 2, 24, 0), nullptr);
    EXPECT_EQ(colour.GetNumColors(), 0u);
    EXPECT_EQ(colour.GetPalette(), nullptr);
}

TEST(CreateTest, KeepsResolutionAndDropsAlphaAndTransparency) {
    CxImage image;
    ASSERT_NE(image.Create(4, 4, 8, 0), nullptr);
    image.SetXDPI(300);
    image.SetYDPI(150);
    image.SetTransIndex(3);
    image.AlphaPaletteEnable(true);
    image.EnableTransColor(true);
    ASSERT_TRUE(image.AlphaCreate());

    ASSERT_NE(image.Create(8, 2, 24, 0), nullptr);
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 150);
    EXPECT_FALSE(image.AlphaIsValid());
    EXPECT_LT(image.GetTransIndex(), 0);
    EXPECT_FALSE(image.AlphaPaletteIsEnabled());
    EXPECT_FALSE(image.IsTransColorEnabled());
    EXPECT_FALSE(image.IsTransparent());
}

TEST(ErrorTextTest, IsCutTo255CharactersAndClearedByNull) {
    CxImage image;
    const std::string longText(400, 'x');
    image.SetLastError(longText.c_str());
    EXPECT_EQ(std::string(image.GetLastError()), longText.substr(0, 255));
    image.SetLastError(nullptr);
    EXPECT_STREQ(image.GetLastError(), "");
}

TEST(ResolutionTest, ValuesBelowOneBecome96) {
    const struct {
        int32_t given, stored;
    } cases[] = {{0, 96}, {-1, 96}, {INT32_MIN, 96}, {1, 1}, {72, 72}, {600, 600}};
    for (const auto &c : cases) {
        CxImage image;
        image.SetXDPI(c.given);
        image.SetYDPI(c.given);
        EXPECT_EQ(image.GetXDPI(), c.stored) << c.given;
        EXPECT_EQ(image.GetYDPI(), c.stored) << c.given;
    }
    CxImage fresh;
    EXPECT_EQ(fresh.GetXDPI(), kDefaultDpi);
    EXPECT_EQ(fresh.GetYDPI(), kDefaultDpi);
}

// Writes a pattern of indices through SetPixelIndex and reads it back, checking that no
// pixel disturbs its neighbours in the same byte.
TEST(PixelIndexTest, RoundTripsAtEveryPaletteDepthWithoutTouchingNeighbours) {
    for (uint32_t bpp : {1u, 4u, 8u}) {
        CxImage image;
        const uint32_t width = 19, height = 3;
        ASSERT_NE(image.Create(width, height, bpp, 0), nullptr);
        const uint32_t mask = (1u << bpp) - 1;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image.SetPixelIndex(x, y, static_cast<uint8_t>((x * 7 + y * 3 + 1) & mask));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                EXPECT_EQ(image.GetPixelIndex(x, y), (x * 7 + y * 3 + 1) & mask)
                    << "bpp " << bpp << " at " << x << "," << y;
        // Outside the image: ignored on write, 0 on read.
        image.SetPixelIndex(width, 0, 1);
        image.SetPixelIndex(0, height, 1);
        EXPECT_EQ(image.GetPixelIndex(width, 0), 0);
        EXPECT_EQ(image.GetPixelIndex(0, height), 0);
    }
}

TEST(PixelIndexTest, OneBitLeftmostPixelIsTheMostSignificantBit) {
    CxImage image;
    ASSERT_NE(image.Create(10, 1, 1, 0), nullptr);
    image.SetPixelIndex(0, 0, 1);
    image.SetPixelIndex(9, 0, 1);
    EXPECT_EQ(image.GetRow(0)[0], 0x80);
    EXPECT_EQ(image.GetRow(0)[1], 0x40);
    CxImage nibbles;
    ASSERT_NE(nibbles.Create(3, 1, 4, 0), nullptr);
    nibbles.SetPixelIndex(0, 0, 0xA);
    nibbles.SetPixelIndex(1, 0, 0x5);
    EXPECT_EQ(nibbles.GetRow(0)[0], 0xA5);
}

TEST(PixelColorTest, ResolvesPaletteAndReadsBlueGreenRed) {
    CxImage colour;
    ASSERT_NE(colour.Create(3, 2, 24, 0), nullptr);
    uint8_t *p = colour.GetRow(1) + 2 * 3;
    p[0] = 10; // blue
    p[1] = 20; // green
    p[2] = 30; // red
    const RGBQUAD c = colour.GetPixelColor(2, 1);
    EXPECT_EQ(c.rgbRed, 30);
    EXPECT_EQ(c.rgbGreen, 20);
    EXPECT_EQ(c.rgbBlue, 10);
    EXPECT_TRUE(SameQuad(colour.GetPixelColor(3, 0), RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(colour.GetPixelIndex(2, 1), 0);

    CxImage indexed;
    ASSERT_NE(indexed.Create(2, 1, 8, 0), nullptr);
    indexed.SetPaletteColor(200, MakeRGBQuad(1, 2, 3, 4));
    indexed.SetPixelIndex(1, 0, 200);
    EXPECT_TRUE(SameQuad(indexed.GetPixelColor(1, 0), MakeRGBQuad(1, 2, 3, 4)));
}

TEST(PaletteTest, SetPaletteColorStoresAllFourBytesAndIgnoresMissingEntries) {
    CxImage image;
    ASSERT_NE(image.Create(1, 1, 1, 0), nullptr);
    image.SetPaletteColor(1, MakeRGBQuad(9, 8, 7, 6));
    image.SetPaletteColor(2, MakeRGBQuad(1, 1, 1, 1)); // a 1-bit table has two entries
    EXPECT_TRUE(SameQuad(image.GetPaletteColor(1), MakeRGBQuad(9, 8, 7, 6)));
    EXPECT_TRUE(SameQuad(image.GetPaletteColor(2), RGBQUAD{0, 0, 0, 0}));

    CxImage colour; // no table at all
    ASSERT_NE(colour.Create(1, 1, 24, 0), nullptr);
    colour.SetPaletteColor(0, MakeRGBQuad(9, 8, 7, 6));
    EXPECT_TRUE(SameQuad(colour.GetPaletteColor(0), RGBQUAD{0, 0, 0, 0}));

    CxImage empty;
    empty.SetPaletteColor(0, MakeRGBQuad(9, 8, 7, 6));
    EXPECT_EQ(empty.GetNumColors(), 0u);
}

TEST(PaletteTest, GreyScaleNeedsGreyEntriesInAscendingOrder) {
    CxImage image;
    ASSERT_NE(image.Create(1, 1, 4, 0), nullptr);
    EXPECT_TRUE(image.IsGrayScale());
    image.SetPaletteColor(5, MakeRGBQuad(90, 90, 91));
    EXPECT_FALSE(image.IsGrayScale());
    image.SetGrayPalette();
    image.SetPaletteColor(5, MakeRGBQuad(0, 0, 0));
    EXPECT_FALSE(image.IsGrayScale());
}

TEST(TransparencyTest, TransColourStoresReservedAsZero) {
    CxImage image;
    image.SetTransColor(MakeRGBQuad(1, 2, 3, 77));
    EXPECT_TRUE(SameQuad(image.GetTransColor(), MakeRGBQuad(1, 2, 3, 0)));
}

TEST(TransparencyTest, IsTransparentForEachKindThatAppliesToTheDepth) {
    const struct {
        const char *what;
        uint32_t bpp;
        int32_t transIndex;
        bool transColour, alphaPalette, alphaChannel, expected;
    } cases[] = {
        {"opaque palette", 8, -1, false, false, false, false},
        {"transparent index", 8, 3, false, false, false, true},
        {"transparent index on true colour", 24, 3, false, false, false, false},
        {"transparent colour on true colour", 24, -1, true, false, false, true},
        {"transparent colour on palette", 8, -1, true, false, false, false},
        {"alpha palette", 4, -1, false, true, false, true},
        {"alpha channel", 24, -1, false, false, true, true},
    };
    for (const auto &c : cases) {
        CxImage image;
        ASSERT_NE(image.Create(2, 2, c.bpp, 0), nullptr);
        image.SetTransIndex(c.transIndex);
        image.EnableTransColor(c.transColour);
        image.AlphaPaletteEnable(c.alphaPalette);
        if (c.alphaChannel) {
            ASSERT_TRUE(image.AlphaCreate());
        }
        EXPECT_EQ(image.IsTransparent(), c.expected) << c.what;
    }
}

TEST(AlphaTest, CreatesAnOpaquePlaneOfWidthBytesPerRow) {
    CxImage image;
    EXPECT_FALSE(image.AlphaCreate()); // no pixels, no alpha
    ASSERT_NE(image.Create(5, 3, 1, 0), nullptr);
    ASSERT_TRUE(image.AlphaCreate());
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            ASSERT_EQ(image.AlphaGetRow(y)[x], 255);
    EXPECT_EQ(image.AlphaGetRow(1) - image.AlphaGetRow(0), 5);
    EXPECT_EQ(image.AlphaGetRow(3), nullptr);
    image.AlphaDelete();
    EXPECT_FALSE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0), nullptr);
}

TEST(ClearTest, FreesPixelsButKeepsResolutionTypeAndText) {
    CxImage image;
    ASSERT_NE(image.Create(4, 4, 8, CXIMAGE_FORMAT_TIF), nullptr);
    image.SetXDPI(200);
    image.SetLastError("kept");
    ASSERT_TRUE(image.AlphaCreate());
    image.Clear();
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.AlphaIsValid());
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetBpp(), 0u);
    EXPECT_EQ(image.GetNumColors(), 0u);
    EXPECT_EQ(image.GetRow(0), nullptr);
    EXPECT_EQ(image.GetXDPI(), 200);
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "kept");
}

// A source with every attribute set to a value other than its default.
void MakeRichSource(CxImage &source) {
    ASSERT_NE(source.Create(11, 5, 8, CXIMAGE_FORMAT_GIF), nullptr);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 11; ++x)
            source.SetPixelIndex(x, y, static_cast<uint8_t>(x + 11 * y));
    source.SetPaletteColor(7, MakeRGBQuad(10, 20, 30, 40));
    ASSERT_TRUE(source.AlphaCreate());
    source.AlphaGetRow(4)[10] = 17;
    source.SetTransIndex(7);
    source.SetTransColor(MakeRGBQuad(1, 2, 3));
    source.EnableTransColor(true);
    source.AlphaPaletteEnable(true);
    source.SetXDPI(300);
    source.SetYDPI(600);
    source.SetNumFrames(4);
    source.SetMaxPixels(1000);
    source.SetLastError("left by the decoder");
}

TEST(CopyTest, CarriesEverythingIntoAnIndependentObject) {
    CxImage source;
    MakeRichSource(source);
    CxImage copy;
    ASSERT_TRUE(copy.Copy(source, true, true, true));

    EXPECT_EQ(copy.GetWidth(), 11u);
    EXPECT_EQ(copy.GetHeight(), 5u);
    EXPECT_EQ(copy.GetBpp(), 8u);
    EXPECT_EQ(std::memcmp(copy.GetRow(0), source.GetRow(0), source.GetSizeOfPixels()), 0);
    EXPECT_EQ(std::memcmp(copy.GetPalette(), source.GetPalette(), 256 * sizeof(RGBQUAD)), 0);
    ASSERT_TRUE(copy.AlphaIsValid());
    EXPECT_EQ(copy.AlphaGetRow(4)[10], 17);
    EXPECT_EQ(copy.GetTransIndex(), 7);
    EXPECT_TRUE(SameQuad(copy.GetTransColor(), MakeRGBQuad(1, 2, 3)));
    EXPECT_TRUE(copy.IsTransColorEnabled());
    EXPECT_TRUE(copy.AlphaPaletteIsEnabled());
    EXPECT_EQ(copy.GetXDPI(), 300);
    EXPECT_EQ(copy.GetYDPI(), 600);
    EXPECT_EQ(copy.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_GIF));
    EXPECT_EQ(copy.GetNumFrames(), 4u);
    EXPECT_EQ(copy.GetMaxPixels(), 1000u);
    EXPECT_STREQ(copy.GetLastError(), "left by the decoder");

    // Independent: changing the source afterwards leaves the copy as it was.
    source.SetPixelIndex(0, 0, 99);
    source.AlphaGetRow(4)[10] = 18;
    source.SetPaletteColor(7, MakeRGBQuad(0, 0, 0));
    EXPECT_EQ(copy.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(copy.AlphaGetRow(4)[10], 17);
    EXPECT_TRUE(SameQuad(copy.GetPaletteColor(7), MakeRGBQuad(10, 20, 30, 40)));
}

TEST(CopyTest, OptionsLeaveOutPixelsOrAlpha) {
    CxImage source;
    MakeRichSource(source);
    CxImage shape;
    ASSERT_TRUE(shape.Copy(source, false, true, false));
    EXPECT_EQ(shape.GetWidth(), 11u);
    EXPECT_EQ(shape.GetPixelIndex(5, 2), 0);
    EXPECT_FALSE(shape.AlphaIsValid());
    EXPECT_TRUE(SameQuad(shape.GetPaletteColor(7), MakeRGBQuad(10, 20, 30, 40)));
}

TEST(CopyTest, ReplacesWhatTheTargetHeldAndCopiesEmptySources) {
    CxImage target;
    ASSERT_NE(target.Create(50, 50, 24, 0), nullptr);
    ASSERT_TRUE(target.AlphaCreate());
    CxImage empty;
    empty.SetXDPI(72);
    ASSERT_TRUE(target.Copy(empty));
    EXPECT_FALSE(target.IsValid());
    EXPECT_FALSE(target.AlphaIsValid());
    EXPECT_EQ(target.GetXDPI(), 72);
    // Copying onto itself changes nothing.
    CxImage source;
    MakeRichSource(source);
    ASSERT_TRUE(source.Copy(source));
    EXPECT_EQ(source.GetPixelIndex(3, 1), 14);
}

} // namespace
