// The packed-DIB exchange end to end, the way the viewer's border-removal command uses it:
// CopyToHandle, the border library's run, CreateFromHANDLE of its result. Whatever the
// colour-table order of the page handed in, the result is white at 0 and black at 1,
// shows the same picture apart from the cleared borders, and has 96 dpi.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "globalmem.h"
#include "trimora.h"
#include "ximage.h"

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
// Every edge loses 15 lines here: the page's dark band is 5 lines deep and the 15th line
// from each edge is light, so nothing past it is cleared.
constexpr uint32_t kCleared = 15;

bool IsDark(uint32_t x, uint32_t y) {
    const bool band = x < 5 || y < 5 || x >= kWidth - 5 || y >= kHeight - 5;
    return band || (x * 7 + y * 3) % 5 == 0;
}

bool InClearedBorder(uint32_t x, uint32_t y) {
    return x < kCleared || y < kCleared || x >= kWidth - kCleared || y >= kHeight - kCleared;
}

// The image the viewer would run: a "Mono Image" made by reduction (index 0 black), or a
// 1-bit page as some files store it (index 0 white).
void MakePage(bool zeroIsBlack, CxImage &page) {
    if (zeroIsBlack) {
        page.Create(kWidth, kHeight, 24, CXIMAGE_FORMAT_PNG);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint8_t level = IsDark(x, y) ? 30 : 230;
                uint8_t *p = page.GetRow(y) + 3 * x;
                p[0] = p[1] = p[2] = level;
            }
        page.DecreaseBpp(1, false, nullptr, 0);
    } else {
        page.Create(kWidth, kHeight, 1, CXIMAGE_FORMAT_TIF);
        page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
        page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                page.SetPixelIndex(x, y, IsDark(x, y) ? 1 : 0);
    }
    page.SetXDPI(300);
    page.SetYDPI(300);
}

// The border-removal command's steps, in its order.
void RemoveBorders(const CxImage &source, CxImage &result) {
    TR_Context *context = TR_Init();
    HGLOBAL dib = source.CopyToHandle();
    TR_Run(context, dib, 0);
    GlobalFree(dib);
    HGLOBAL cleaned = TR_GetRemoveBordersImage(context);
    result.CreateFromHANDLE(cleaned);
    TR_DestroyRemoveBordersImage(cleaned);
    TR_Done(context);
}

bool SameColour(RGBQUAD a, RGBQUAD b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

class LibraryRoundTripTest : public testing::TestWithParam<bool> {};

TEST_P(LibraryRoundTripTest, SamePictureApartFromTheClearedBorders) {
    const bool zeroIsBlack = GetParam();
    CxImage page;
    MakePage(zeroIsBlack, page);
    ASSERT_EQ(page.GetBpp(), 1u);
    ASSERT_EQ(page.GetPaletteColor(0).rgbRed, zeroIsBlack ? 0 : 255);

    CxImage result;
    RemoveBorders(page, result);
    ASSERT_TRUE(result.IsValid());
    ASSERT_EQ(result.GetWidth(), kWidth);
    ASSERT_EQ(result.GetHeight(), kHeight);
    ASSERT_EQ(result.GetBpp(), 1u);
    const RGBQUAD white = MakeRGBQuad(255, 255, 255, 0);
    const RGBQUAD black = MakeRGBQuad(0, 0, 0, 0);
    EXPECT_TRUE(SameColour(result.GetPaletteColor(0), white));
    EXPECT_EQ(result.GetPaletteColor(0).rgbReserved, 0);
    EXPECT_TRUE(SameColour(result.GetPaletteColor(1), black));
    EXPECT_EQ(result.GetXDPI(), 96); // the library's DIB carries no resolution
    EXPECT_EQ(result.GetYDPI(), 96);

    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const RGBQUAD expected = InClearedBorder(x, y) ? white : page.GetPixelColor(x, y);
            ASSERT_TRUE(SameColour(result.GetPixelColor(x, y), expected)) << x << "," << y;
            // A source whose 0 is black comes back with every kept bit inverted.
            if (!InClearedBorder(x, y)) {
                ASSERT_EQ(result.GetPixelIndex(x, y),
                          zeroIsBlack ? 1 - page.GetPixelIndex(x, y) : page.GetPixelIndex(x, y));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ColourTableOrder, LibraryRoundTripTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("MonoImageZeroBlack")
                                               : std::string("FilePageZeroWhite");
                         });

// The command run on its own result clears nothing more.
TEST(LibraryRoundTripTest, RunningOnTheResultAgainChangesNothing) {
    CxImage page;
    MakePage(true, page);
    CxImage first;
    RemoveBorders(page, first);
    ASSERT_TRUE(first.IsValid());
    CxImage second;
    RemoveBorders(first, second);
    ASSERT_TRUE(second.IsValid());
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(second.GetPixelIndex(x, y), first.GetPixelIndex(x, y)) << x << "," << y;
}

// An image the library refuses (here: 8 bits, biClrUsed 256) leaves the new image empty,
// height 0, which is how the command knows to open no window.
TEST(LibraryRoundTripTest, RefusedImageGivesAnEmptyResult) {
    CxImage grey;
    ASSERT_NE(grey.Create(20, 20, 8, 0), nullptr);
    CxImage result;
    RemoveBorders(grey, result);
    EXPECT_FALSE(result.IsValid());
    EXPECT_EQ(result.GetHeight(), 0u);
}

} // namespace
