// The border peeling on small drawn pages with known answers: minimum depth, the row and
// column thresholds, the whole-byte limit of the row passes, the order of the passes, and
// pages too small to keep anything. Each case names the pixels that must be cleared;
// every other pixel must come back as it went in.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dib_test_support.h"

namespace {

using dibtest::Picture;
using dibtest::SparseDot;
using Rule = std::function<bool(int, int)>;

struct PeelCase {
    std::string name;
    int width;
    int height;
    Rule dark;    // the input picture
    Rule cleared; // the pixels the peeling must clear
};

bool Everything(int, int) {
    return true;
}

// Cleared rows [0, top] and [height - bottom, height), columns [0, left] and
// [width - right, width).
Rule Frame(int width, int height, int top, int bottom, int left, int right) {
    return [=](int x, int y) {
        return y <= top || y >= height - bottom || x <= left || x >= width - right;
    };
}

std::vector<PeelCase> Cases() {
    return {
        {"LightPageLosesFifteenLinesOnEachSide", 60, 50, SparseDot, Frame(60, 50, 14, 15, 14, 15)},
        {"HeightFifteenClearsEverything", 37, 15, Everything, Everything},
        {"HeightThreeClearsEverything", 37, 3, Everything, Everything},
        {"WidthFifteenClearsEverything", 15, 40, Everything, Everything},
        {"WidthBelowEightClearsEverything", 7, 40, Everything, Everything},
        {"WidthTwentyDarkPageClearsEverything", 20, 40, Everything, Everything},
        {"DarkPage27x20ClearsEverything", 27, 20, Everything, Everything},
        {"DarkPage100x90ClearsEverything", 100, 90, Everything, Everything},
        // Rows 0 to 19 dark: pass 1 ends on row 20, the first light row.
        {"TwentyDarkRowsEndOnRowTwenty", 100, 90,
         [](int x, int y) { return y < 20 || SparseDot(x, y); }, Frame(100, 90, 20, 15, 14, 15)},
        // 67 dark among the first 96 pixels is not more than the threshold 67, even with
        // the four pixels of the partial byte dark too: row 20 ends the pass.
        {"RowWith67DarkInWholeBytesEndsThePass", 100, 90,
         [](int x, int y) { return y == 20 ? x < 67 || x >= 96 : y < 20 || SparseDot(x, y); },
         Frame(100, 90, 20, 15, 14, 15)},
        {"RowWith68DarkInWholeBytesGoesOn", 100, 90,
         [](int x, int y) { return y == 20 ? x < 68 : y < 20 || SparseDot(x, y); },
         Frame(100, 90, 21, 15, 14, 15)},
        // Row passes clear 30 rows, leaving 60 dark pixels in each band column: 60 is
        // not more than 60, so pass 3 ends at column 14.
        {"ColumnBandCountsRowsLeftByRowPasses", 100, 90,
         [](int x, int y) { return x < 30 || SparseDot(x, y); }, Frame(100, 90, 14, 15, 14, 15)},
        // With 93 rows the band columns keep 63 dark, above 62: the whole band goes.
        {"ColumnBandAboveThresholdGoes", 100, 93,
         [](int x, int y) { return x < 30 || SparseDot(x, y); }, Frame(100, 93, 14, 15, 30, 15)},
        // Right band in a width that is not a multiple of 8: pass 4 starts on pixel 98,
        // each band column keeps 90 dark of 120 (above 80) and column 69 ends the pass.
        {"RightBandOfPartialByteWidth", 99, 120,
         [](int x, int y) { return x >= 70 || SparseDot(x, y); }, Frame(99, 120, 14, 15, 14, 30)},
        // A4 at 300 dpi: row threshold 1654 of 2480 pixels.
        {"A4RowWith1654DarkEndsThePass", 2480, 3508,
         [](int x, int y) { return y == 100 ? x < 1654 : y < 100 || SparseDot(x, y); },
         Frame(2480, 3508, 100, 15, 14, 15)},
        {"A4RowWith1655DarkGoesOn", 2480, 3508,
         [](int x, int y) { return y == 100 ? x < 1655 : y < 100 || SparseDot(x, y); },
         Frame(2480, 3508, 101, 15, 14, 15)},
    };
}

void PrintTo(const PeelCase &c, std::ostream *out) {
    *out << c.name;
}

class PeelEdgeCase : public testing::TestWithParam<PeelCase> {};

TEST_P(PeelEdgeCase, ClearsExactlyTheBorderPixels) {
    const PeelCase &c = GetParam();
    Picture input = Picture::Drawn(c.width, c.height, c.dark);
    Picture expected = Picture::Drawn(
        c.width, c.height, [&](int x, int y) { return input.At(x, y) && !c.cleared(x, y); });

    dibtest::RunOutcome outcome = dibtest::RunLibrary(dibtest::DibOf(input));
    ASSERT_EQ(outcome.code, TR_OK);
    Picture actual = dibtest::PictureOf(outcome.result);
    if (c.width * c.height <= 100 * 100) {
        EXPECT_EQ(actual.dark, expected.dark) << "expected:\n"
                                              << dibtest::Draw(expected) << "actual:\n"
                                              << dibtest::Draw(actual);
    } else {
        EXPECT_TRUE(actual.dark == expected.dark);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PeelEdgeCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PeelCase> &info) {
                             return info.param.name;
                         });

// The peeling of its own result finds cleared lines up to index 14 and changes nothing.
TEST(PeelBorders, SecondRunChangesNothing) {
    Picture input =
        Picture::Drawn(90, 70, [](int x, int y) { return y < 25 || x > 60 || (x + y) % 3 == 0; });
    dibtest::RunOutcome first = dibtest::RunLibrary(dibtest::DibOf(input));
    ASSERT_EQ(first.code, TR_OK);
    dibtest::RunOutcome second = dibtest::RunLibrary(first.result);
    ASSERT_EQ(second.code, TR_OK);
    EXPECT_EQ(second.result, first.result);
}

// Width or height 0: a valid, empty result with the same sizes.
TEST(PeelBorders, EmptyPagesComeBackEmpty) {
    for (auto [width, height] : {std::pair{0, 5}, std::pair{9, 0}, std::pair{0, 0}}) {
        dibtest::DibFields fields;
        fields.width = width;
        fields.height = height;
        std::vector<uint8_t> rows(dibtest::Stride(width) * height, 0xA5);
        dibtest::RunOutcome outcome = dibtest::RunLibrary(dibtest::MakeDibBytes(fields, rows));
        ASSERT_EQ(outcome.code, TR_OK) << width << "x" << height;
        EXPECT_EQ(dibtest::ReadI32(outcome.result, 4), width);
        EXPECT_EQ(dibtest::ReadI32(outcome.result, 8), height);
        EXPECT_EQ(std::vector<uint8_t>(outcome.result.begin() + 48, outcome.result.end()), rows);
    }
}

} // namespace
