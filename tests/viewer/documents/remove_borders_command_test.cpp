// The border-removal command's image work: results as the command shows them (colour
// table white, black; bits complemented for a source whose colour 0 is black; the source's
// resolution; nothing more cleared on a second run; short images all white; source
// untouched), and every global block and context freed on every path, failures included.
// This program puts its own GlobalAlloc, GlobalFree and TR_Init in front of the platform's
// and the library's (the dynamic linker binds the library's calls to the program's
// definitions first), so it can count blocks, refuse an allocation and hand out a null
// context.
#include <dlfcn.h>

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "remove_borders_command.h"
#include "trimora.h"

namespace {

int g_allocations = 0;
int g_frees = 0;
int g_refuseAllocation = 0; // refuse the n-th allocation from now (1 = the next); 0: none
bool g_nullContext = false;

template <typename Function> Function Next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

#define INTERPOSED extern "C" __attribute__((visibility("default")))

INTERPOSED HGLOBAL GlobalAlloc(unsigned flags, size_t bytes) {
    static auto platform = Next<HGLOBAL (*)(unsigned, size_t)>("GlobalAlloc");
    if (g_refuseAllocation > 0 && --g_refuseAllocation == 0)
        return nullptr;
    HGLOBAL block = platform(flags, bytes);
    g_allocations += block != nullptr;
    return block;
}

INTERPOSED HGLOBAL GlobalFree(HGLOBAL block) {
    static auto platform = Next<HGLOBAL (*)(HGLOBAL)>("GlobalFree");
    HGLOBAL left = platform(block);
    g_frees += block != nullptr && left == nullptr;
    return left;
}

INTERPOSED TR_Context *TR_Init(void) {
    static auto library = Next<TR_Context *(*)()>("TR_Init");
    return g_nullContext ? nullptr : library();
}

namespace {

class RemoveBordersTest : public testing::Test {
  protected:
    void SetUp() override {
        g_allocations = g_frees = g_refuseAllocation = 0;
        g_nullContext = false;
    }
    void TearDown() override {
        EXPECT_EQ(g_allocations, g_frees) << "global blocks left behind";
        g_refuseAllocation = 0;
        g_nullContext = false;
    }
};

// A 1-bit page with a dark band `band` rows deep at the top and sparse dots elsewhere;
// `blackFirst` gives the colour table black, white (as a "Mono Image" has), else white,
// black (as many files have).
std::unique_ptr<CxImage> Page(uint32_t width, uint32_t height, uint32_t band, bool blackFirst) {
    auto image = std::make_unique<CxImage>();
    EXPECT_NE(image->Create(width, height, 1, 0), nullptr);
    const uint8_t dark = blackFirst ? 0 : 1;
    image->SetPaletteColor(dark, MakeRGBQuad(0, 0, 0));
    image->SetPaletteColor(1 - dark, MakeRGBQuad(255, 255, 255));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image->SetPixelIndex(x, y, (y < band || (x * 7 + y * 13) % 11 == 0) ? dark : 1 - dark);
    image->SetXDPI(300);
    image->SetYDPI(300);
    return image;
}

bool IsBlack(const CxImage &image, uint32_t x, uint32_t y) {
    const RGBQUAD c = image.GetPixelColor(x, y);
    return c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
}

std::vector<uint8_t> Rows(const CxImage &image) {
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        rows.insert(rows.end(), image.GetRow(y), image.GetRow(y) + image.GetEffWidth());
    return rows;
}

void ExpectWhiteBlackTable(const CxImage &image) {
    ASSERT_EQ(image.GetBpp(), 1u);
    const RGBQUAD white = image.GetPaletteColor(0), black = image.GetPaletteColor(1);
    EXPECT_EQ((std::array{white.rgbRed, white.rgbGreen, white.rgbBlue, white.rgbReserved}),
              (std::array<uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ((std::array{black.rgbRed, black.rgbGreen, black.rgbBlue, black.rgbReserved}),
              (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// Both colour-table orders: the same picture comes back with the table white, black, the
// band and a 15-pixel frame cleared, the inside as it was; the bits are complemented
// exactly when the source's colour 0 was black.
TEST_F(RemoveBordersTest, ResultKeepsThePictureInsideTheClearedBands) {
    for (bool blackFirst : {true, false}) {
        SCOPED_TRACE(blackFirst ? "black, white source" : "white, black source");
        const auto source = Page(96, 72, 22, blackFirst);
        const RemoveBordersOutcome outcome = RemoveBorders(*source);
        ASSERT_EQ(outcome.failure, RemoveBordersFailure::None);
        EXPECT_EQ(outcome.runResult, TR_OK);
        const CxImage &result = *outcome.image;
        ASSERT_EQ(result.GetWidth(), 96u);
        ASSERT_EQ(result.GetHeight(), 72u);
        ExpectWhiteBlackTable(result);
        EXPECT_EQ(result.GetXDPI(), 300);
        EXPECT_EQ(result.GetYDPI(), 300);
        for (uint32_t y = 0; y < 72; ++y) {
            for (uint32_t x = 0; x < 96; ++x) {
                const bool frame = x < 15 || y < 22 || x >= 96 - 15 || y >= 72 - 15;
                if (frame) {
                    ASSERT_FALSE(IsBlack(result, x, y)) << x << "," << y;
                } else if (y >= 25) {
                    // Inside: same colour, so the bit is the complement when black came first.
                    ASSERT_EQ(IsBlack(result, x, y), IsBlack(*source, x, y)) << x << "," << y;
                    ASSERT_EQ(result.GetPixelIndex(x, y) != source->GetPixelIndex(x, y), blackFirst)
                        << x << "," << y;
                }
            }
        }
    }
}

TEST_F(RemoveBordersTest, SecondRunClearsNothingMore) {
    const auto source = Page(64, 48, 20, true);
    const RemoveBordersOutcome first = RemoveBorders(*source);
    ASSERT_EQ(first.failure, RemoveBordersFailure::None);
    const RemoveBordersOutcome second = RemoveBorders(*first.image);
    ASSERT_EQ(second.failure, RemoveBordersFailure::None);
    EXPECT_EQ(Rows(*second.image), Rows(*first.image));
    ExpectWhiteBlackTable(*second.image);
}

TEST_F(RemoveBordersTest, FifteenRowsOrColumnsOrFewerComeBackWhite) {
    const struct { uint32_t width, height; } sizes[] = {{80, 15}, {15, 80}, {1, 1}, {40, 3}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const auto source = Page(s.width, s.height, s.height, true); // entirely black
        const RemoveBordersOutcome outcome = RemoveBorders(*source);
        ASSERT_EQ(outcome.failure, RemoveBordersFailure::None);
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x)
                ASSERT_FALSE(IsBlack(*outcome.image, x, y)) << x << "," << y;
    }
}

TEST_F(RemoveBordersTest, SourceIsOnlyRead) {
    const auto source = Page(64, 48, 20, true);
    const std::vector<uint8_t> before = Rows(*source);
    const RGBQUAD colour0 = source->GetPaletteColor(0);
    RemoveBorders(*source);
    EXPECT_EQ(Rows(*source), before);
    EXPECT_EQ(source->GetPaletteColor(0).rgbRed, colour0.rgbRed);
    EXPECT_EQ(source->GetXDPI(), 300);
}

// Every failure gives an empty image (height 0), says why, and leaves no block behind;
// LeakSanitizer checks the contexts.
TEST_F(RemoveBordersTest, FailuresProduceNothingAndFreeEverything) {
    enum class Fault { PaletteOf256, NullContext, NoBlockForTheDib, NoBlockForTheResult, Empty };
    const struct {
        const char *what;
        Fault fault;
        int32_t runResult;
        RemoveBordersFailure failure;
    } cases[] = {
        {"an 8-bit image is refused", Fault::PaletteOf256, TR_REFUSED,
         RemoveBordersFailure::Refused},
        {"null context", Fault::NullContext, TR_NULL_CONTEXT, RemoveBordersFailure::OutOfMemory},
        {"no block for the DIB", Fault::NoBlockForTheDib, TR_REFUSED,
         RemoveBordersFailure::OutOfMemory},
        {"no block for the result", Fault::NoBlockForTheResult, TR_OUT_OF_MEMORY,
         RemoveBordersFailure::OutOfMemory},
        {"image without pixels", Fault::Empty, TR_REFUSED, RemoveBordersFailure::Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CxImage> source = Page(64, 48, 20, true);
        if (c.fault == Fault::PaletteOf256) {
            source = std::make_unique<CxImage>();
            ASSERT_NE(source->Create(64, 48, 8, 0), nullptr);
        }
        if (c.fault == Fault::Empty)
            source = std::make_unique<CxImage>();
        g_nullContext = c.fault == Fault::NullContext;
        g_refuseAllocation = c.fault == Fault::NoBlockForTheDib      ? 1
                             : c.fault == Fault::NoBlockForTheResult ? 2
                                                                     : 0;
        const RemoveBordersOutcome outcome = RemoveBorders(*source);
        g_nullContext = false;
        g_refuseAllocation = 0;
        EXPECT_EQ(outcome.runResult, c.runResult);
        EXPECT_EQ(outcome.failure, c.failure);
        ASSERT_NE(outcome.image, nullptr);
        EXPECT_EQ(outcome.image->GetHeight(), 0u);
        EXPECT_FALSE(RemoveBordersFailureText(outcome.failure).empty());
        EXPECT_EQ(g_allocations, g_frees);
    }
    EXPECT_TRUE(RemoveBordersFailureText(RemoveBordersFailure::None).empty());
}

} // namespace
