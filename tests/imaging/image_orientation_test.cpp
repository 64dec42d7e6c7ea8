// Turning pictures upright by their stated orientation: every orientation on a small
// picture whose pixels are all different, drawn by hand as it must be shown; the alpha
// channel follows the pixels; resolution swaps for quarter turns.
#include <gtest/gtest.h>

#include "image_orientation.h"
#include "ximage.h"

namespace {

// Stored, 3 wide and 2 high:  a b c
//                             d e f
// (as palette indices 1 to 6).
void MakeStored(CxImage &image, uint16_t orientation) {
    ASSERT_NE(image.Create(3, 2, 8, CXIMAGE_FORMAT_TIF), nullptr);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            image.SetPixelIndex(x, y, static_cast<uint8_t>(1 + y * 3 + x));
    ASSERT_TRUE(image.AlphaCreate());
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            image.AlphaGetRow(y)[x] = static_cast<uint8_t>(10 * (1 + y * 3 + x));
    image.SetXDPI(300);
    image.SetYDPI(100);
    image.SetOrientation(orientation);
}

struct OrientationCase {
    uint16_t orientation;
    uint32_t width;
    std::vector<uint8_t> shown; // row by row, as the upright picture shows them
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, ShowsThePictureAsStated) {
    const OrientationCase &c = GetParam();
    CxImage image;
    MakeStored(image, c.orientation);
    ASSERT_TRUE(imaging::ApplyOrientation(image));
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetWidth() * image.GetHeight(), 6u);
    EXPECT_EQ(image.GetOrientation(), 1);
    std::vector<uint8_t> shown, alpha;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            shown.push_back(image.GetPixelIndex(x, y));
            alpha.push_back(static_cast<uint8_t>(image.AlphaGetRow(y)[x] / 10));
        }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(alpha, c.shown);
    EXPECT_EQ(image.GetXDPI(), c.width == 3 ? 300 : 100);
    EXPECT_EQ(image.GetYDPI(), c.width == 3 ? 100 : 300);
}

// From the TIFF and EXIF definitions: where the stored first row and first column go.
INSTANTIATE_TEST_SUITE_P(
    EveryOrientation, Orientation,
    testing::Values(OrientationCase{1, 3, {1, 2, 3, 4, 5, 6}}, // a b c / d e f
                    OrientationCase{2, 3, {3, 2, 1, 6, 5, 4}}, // c b a / f e d
                    OrientationCase{3, 3, {6, 5, 4, 3, 2, 1}}, // f e d / c b a
                    OrientationCase{4, 3, {4, 5, 6, 1, 2, 3}}, // d e f / a b c
                    OrientationCase{5, 2, {1, 4, 2, 5, 3, 6}}, // a d / b e / c f
                    OrientationCase{6, 2, {4, 1, 5, 2, 6, 3}}, // d a / e b / f c
                    OrientationCase{7, 2, {6, 3, 5, 2, 4, 1}}, // f c / e b / d a
                    OrientationCase{8, 2, {3, 6, 2, 5, 1, 4}}  // c f / b e / a d
                    ));

TEST(Orientation, OneBitRowsTurnExactly) {
    CxImage image;
    ASSERT_NE(image.Create(37, 5, 1, CXIMAGE_FORMAT_TIF), nullptr);
    image.SetPixelIndex(36, 0, 1); // top right corner
    image.SetPixelIndex(0, 4, 1);  // bottom left corner
    image.SetOrientation(6);
    ASSERT_TRUE(imaging::ApplyOrientation(image));
    ASSERT_EQ(image.GetWidth(), 5u);
    ASSERT_EQ(image.GetHeight(), 37u);
    uint32_t set = 0;
    for (uint32_t y = 0; y < 37; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            set += image.GetPixelIndex(x, y);
    EXPECT_EQ(set, 2u);
    EXPECT_EQ(image.GetPixelIndex(4, 36), 1); // stored top right: shown bottom right
    EXPECT_EQ(image.GetPixelIndex(0, 0), 1);  // stored bottom left: shown top left
    EXPECT_FALSE(image.ResolutionIsStated());
}

} // namespace
