// Putting back what stands free of every band, on drawn pictures: each case draws one thing
// in a page with a band along its left edge, then clears everything within 24 pixels of
// the top and left edges, as the border steps might. A thing shaped like text comes back
// whole; dust, thin stripes, solid blots, things near the band or enclosed by it, and
// things joined to the edge stay away.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "detached_content.h"
#include "pix_bridge.h"

namespace {

constexpr int kWidth = 400, kHeight = 500;
constexpr int kBand = 30;       // columns of the band at the left
constexpr int kClearedTop = 24; // rows the steps cleared from the top
constexpr int kClearedLeft = 44;

struct DetachedCase {
    const char *name;
    std::function<bool(int, int)> thing; // its pixels, drawn as well as the band
    bool comesBack;
    bool lightRingOnTheBand = false; // a white ring cut into the band around (15, 12)
};

// A row of rings 7 wide and 10 tall, strokes of 2 pixels, every 12 pixels from x0, at y0.
bool Letters(int x, int y, int x0, int y0, int count) {
    const int cx = (x - x0) % 12;
    if (x < x0 || x >= x0 + 12 * count || y < y0 || y >= y0 + 10 || cx >= 7)
        return false;
    return cx < 2 || cx >= 5 || y < y0 + 2 || y >= y0 + 8;
}

double FromRingCentre(int x, int y) {
    return std::hypot(x - 15.0, y - 12.0);
}

const DetachedCase kCases[] = {
    {"LettersNearTheTop", [](int x, int y) { return Letters(x, y, 60, 6, 20); }, true},
    {"LettersBesideTheBand", [](int x, int y) { return Letters(x, y, kBand + 5, 200, 1); }, true},
    {"Dust", [](int x, int y) { return x >= 100 && x < 102 && y >= 8 && y < 10; }, false},
    {"ThinStripeAlongTheBand",
     [](int x, int y) { return (x == kBand + 6 || x == kBand + 7) && y >= 30 && y < 60; }, false},
    {"PunchHole", [](int x, int y) { return std::hypot(x - 150.0, y - 12.0) <= 8.0; }, false},
    {"TwoPixelsFromTheBand", [](int x, int y) { return Letters(x, y, kBand + 2, 100, 1); }, false},
    {"JoinedToTheTopEdge", [](int x, int y) { return x >= 200 && x < 203 && y < 15; }, false},
    {"CounterOfALightLetterOnTheBand", [](int, int) { return false; }, false, true},
};

class DetachedContent : public testing::TestWithParam<DetachedCase> {};

TEST_P(DetachedContent, ComesBackOnlyWhenShapedLikeText) {
    const DetachedCase &c = GetParam();
    cleaning::PixPtr original(pixCreate(kWidth, kHeight, 1));
    ASSERT_TRUE(original);
    uint64_t thingPixels = 0, thingCleared = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double r = FromRingCentre(x, y);
            const bool band = x < kBand && !(c.lightRingOnTheBand && r >= 3.0 && r < 6.0);
            const bool thing = c.thing(x, y);
            thingPixels += thing;
            thingCleared += thing && (y < kClearedTop || x < kClearedLeft);
            if (band || thing)
                pixSetPixel(original.get(), x, y, 1);
        }
    // The steps cleared the top rows and the left columns, band and all.
    cleaning::PixPtr cleaned(pixCopy(nullptr, original.get()));
    ASSERT_TRUE(cleaned);
    pixRasterop(cleaned.get(), 0, 0, kWidth, kClearedTop, PIX_CLR, nullptr, 0, 0);
    pixRasterop(cleaned.get(), 0, 0, kClearedLeft, kHeight, PIX_CLR, nullptr, 0, 0);
    const uint64_t before = cleaning::DarkPixelCount(cleaned.get());

    const cleaning::DetachedOutcome outcome =
        cleaning::RestoreDetachedContent(original.get(), cleaned.get());
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(cleaning::DarkPixelCount(cleaned.get()) - before, outcome.restored);
    if (c.comesBack) {
        uint64_t back = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                l_uint32 value = 0;
                pixGetPixel(cleaned.get(), x, y, &value);
                back += c.thing(x, y) && value;
            }
        EXPECT_EQ(back, thingPixels);
        EXPECT_EQ(outcome.restored, thingCleared) << "the thing alone comes back";
    } else {
        EXPECT_EQ(outcome.restored, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetachedContent, testing::ValuesIn(kCases),
                         testsupport::CaseName());

} // namespace
