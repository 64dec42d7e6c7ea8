// The colour-depth reduction command's image work: each pixel black or white by nearest
// colour (white exactly when R + G + B >= 383), palette images decided by their entries'
// colours, black-and-white table, resolution and alpha kept, source untouched.
#include <gtest/gtest.h>

#include "mono_image.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

void SetRgb(CxImage &image, uint32_t x, uint32_t y, Rgb c) {
    uint8_t *p = image.GetRow(y) + 3 * static_cast<size_t>(x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

TEST(MonoImage, NearestOfBlackAndWhite) {
    const struct {
        Rgb colour;
        bool white;
    } cases[] = {
        {{128, 128, 127}, true},  {{127, 128, 127}, false}, {{128, 128, 128}, true},
        {{127, 127, 127}, false}, {{255, 0, 0}, false},     {{0, 255, 0}, false},
        {{0, 0, 255}, false},     {{255, 255, 0}, true},    {{0, 255, 255}, true},
        {{255, 0, 255}, true},    {{0, 0, 0}, false},       {{255, 255, 255}, true},
    };
    const auto count = static_cast<uint32_t>(std::size(cases));
    CxImage source;
    ASSERT_NE(source.Create(count, 2, 24, 0), nullptr);
    for (uint32_t x = 0; x < count; ++x)
        for (uint32_t y = 0; y < 2; ++y)
            SetRgb(source, x, y, cases[x].colour);
    source.SetXDPI(200);
    source.SetYDPI(150);
    ASSERT_TRUE(source.AlphaCreate());
    source.AlphaGetRow(1)[0] = 0;
    source.AlphaGetRow(1)[1] = 77;
    std::vector<uint8_t> sourceRow(source.GetRow(0), source.GetRow(0) + source.GetEffWidth());

    const std::unique_ptr<CxImage> mono = MakeMonoImage(source);
    ASSERT_TRUE(mono->IsValid());
    ASSERT_EQ(mono->GetBpp(), 1u);
    ASSERT_EQ(mono->GetWidth(), count);
    ASSERT_EQ(mono->GetHeight(), 2u);
    EXPECT_EQ(mono->GetPaletteColor(0).rgbRed + mono->GetPaletteColor(0).rgbGreen, 0);
    EXPECT_EQ(mono->GetPaletteColor(1).rgbRed & mono->GetPaletteColor(1).rgbBlue, 255);
    for (uint32_t x = 0; x < count; ++x)
        for (uint32_t y = 0; y < 2; ++y)
            EXPECT_EQ(mono->GetPixelIndex(x, y), cases[x].white ? 1 : 0)
                << int(cases[x].colour.r) << "," << int(cases[x].colour.g) << ","
                << int(cases[x].colour.b);
    EXPECT_EQ(mono->GetXDPI(), 200);
    EXPECT_EQ(mono->GetYDPI(), 150);
    ASSERT_TRUE(mono->AlphaIsValid());
    EXPECT_EQ(mono->AlphaGetRow(1)[0], 0);
    EXPECT_EQ(mono->AlphaGetRow(1)[1], 77);
    // The source keeps its depth and pixels.
    EXPECT_EQ(source.GetBpp(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(source.GetRow(0), source.GetRow(0) + source.GetEffWidth()),
              sourceRow);
}

// Palette images are decided by their entries: two entries of one colour give one result.
TEST(MonoImage, PaletteImagesByTheirEntriesColours) {
    for (uint32_t bpp : {4u, 8u}) {
        SCOPED_TRACE(bpp);
        CxImage source;
        ASSERT_NE(source.Create(4, 1, bpp, 0), nullptr);
        source.SetPaletteColor(0, MakeRGBQuad(128, 128, 127));
        source.SetPaletteColor(3, MakeRGBQuad(128, 128, 127));
        source.SetPaletteColor(1, MakeRGBQuad(127, 128, 127));
        source.SetPaletteColor(2, MakeRGBQuad(127, 128, 127));
        for (uint8_t x = 0; x < 4; ++x)
            source.SetPixelIndex(x, 0, x);
        const std::unique_ptr<CxImage> mono = MakeMonoImage(source);
        ASSERT_EQ(mono->GetBpp(), 1u);
        EXPECT_EQ(mono->GetPixelIndex(0, 0), 1);
        EXPECT_EQ(mono->GetPixelIndex(1, 0), 0);
        EXPECT_EQ(mono->GetPixelIndex(2, 0), 0);
        EXPECT_EQ(mono->GetPixelIndex(3, 0), 1);
        EXPECT_EQ(source.GetBpp(), bpp);
    }
}

} // namespace
