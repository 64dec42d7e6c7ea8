// The packed-DIB exchange: what the library reads from an input block (and what it
// refuses), the exact bytes of the block it writes, the polarity and colour-table rules,
// fill bits, and top-down rows.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "dib_test_support.h"

namespace {

using dibtest::DibFields;
using dibtest::MakeDibBytes;
using dibtest::Picture;
using dibtest::ReadI32;
using dibtest::ReadU16;
using dibtest::ReadU32;
using dibtest::RunLibrary;
using dibtest::RunOutcome;
using dibtest::Stride;

std::vector<uint8_t> Rows(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> RowsOfResult(const RunOutcome &outcome) {
    return std::vector<uint8_t>(outcome.result.begin() + dibtest::kRowsOffset,
                                outcome.result.end());
}

// The example of a single pixel: black at entry 0, the pixel's bit 0 (black), fill bits 0.
// The working copy's row is FF FF FF FF; the peeling clears the pixel; the fill bits stay
// set under the white, black table.
TEST(PackedDib, OnePixelWithBlackAtEntryZero) {
    DibFields fields;
    fields.width = 1;
    fields.height = 1;
    fields.colours = {0, 0, 0, 0, 255, 255, 255, 0};
    RunOutcome outcome = RunLibrary(MakeDibBytes(fields, Rows(4, 0x00)));
    ASSERT_EQ(outcome.code, TR_OK);
    ASSERT_EQ(outcome.result.size(), 52u);
    EXPECT_EQ(RowsOfResult(outcome), (std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(outcome.result.begin() + 40, outcome.result.begin() + 48),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
}

// Every header field of the result, whatever the input's fields that are not read held.
TEST(PackedDib, ResultHeaderIsAFreshOneBitHeader) {
    DibFields fields;
    fields.width = 100;
    fields.height = 20;
    std::vector<uint8_t> dib = MakeDibBytes(fields, Rows(16 * 20, 0));
    dibtest::WriteU32(dib, 0, 124);    // biSize of a V5 header
    dibtest::WriteU16(dib, 12, 7);     // biPlanes
    dibtest::WriteU32(dib, 16, 3);     // BI_BITFIELDS
    dibtest::WriteU32(dib, 20, 1);     // biSizeImage
    dibtest::WriteU32(dib, 24, 11811); // 300 dpi
    dibtest::WriteU32(dib, 28, 11811);
    dibtest::WriteU32(dib, 36, 0); // biClrImportant

    RunOutcome outcome = RunLibrary(dib);
    ASSERT_EQ(outcome.code, TR_OK);
    const std::vector<uint8_t> &r = outcome.result;
    ASSERT_EQ(r.size(), 48u + 16 * 20);
    EXPECT_EQ(ReadU32(r, 0), 40u);
    EXPECT_EQ(ReadI32(r, 4), 100);
    EXPECT_EQ(ReadI32(r, 8), 20);
    EXPECT_EQ(ReadU16(r, 12), 1);
    EXPECT_EQ(ReadU16(r, 14), 1);
    EXPECT_EQ(ReadU32(r, 16), 0u);
    EXPECT_EQ(ReadU32(r, 20), 16u * 20);
    EXPECT_EQ(ReadU32(r, 24), 0u);
    EXPECT_EQ(ReadU32(r, 28), 0u);
    EXPECT_EQ(ReadU32(r, 32), 2u);
    EXPECT_EQ(ReadU32(r, 36), 2u);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 40, r.begin() + 48),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
}

TEST(PackedDib, NegativeWidthIsReadAsItsMagnitude) {
    DibFields fields;
    fields.width = -40;
    fields.height = 16;
    RunOutcome outcome = RunLibrary(MakeDibBytes(fields, Rows(8 * 16, 0)));
    ASSERT_EQ(outcome.code, TR_OK);
    EXPECT_EQ(ReadI32(outcome.result, 4), 40);
    EXPECT_EQ(outcome.result.size(), 48u + 8 * 16);
}

struct ClrUsedCase {
    uint32_t clrUsed;
    uint16_t bitCount;
    int32_t expected;
};

class ClrUsed : public testing::TestWithParam<ClrUsedCase> {};

// Only biClrUsed decides: 2 is taken whatever biBitCount says (the rows are read as 1 bit
// per pixel of the header's width), anything else is refused, 0 included.
TEST_P(ClrUsed, DecidesAlone) {
    DibFields fields;
    fields.width = 33;
    fields.height = 20;
    fields.clrUsed = GetParam().clrUsed;
    fields.bitCount = GetParam().bitCount;
    std::vector<uint8_t> rows = Rows(8 * 20, 0);
    RunOutcome outcome = RunLibrary(MakeDibBytes(fields, rows));
    EXPECT_EQ(outcome.code, GetParam().expected);
    if (outcome.code == TR_OK) {
        EXPECT_EQ(ReadI32(outcome.result, 4), 33);
        EXPECT_EQ(ReadU16(outcome.result, 14), 1);
        EXPECT_EQ(outcome.result.size(), 48u + rows.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ClrUsed,
                         testing::Values(ClrUsedCase{2, 1, TR_OK}, ClrUsedCase{0, 1, TR_REFUSED},
                                         ClrUsedCase{1, 1, TR_REFUSED},
                                         ClrUsedCase{3, 1, TR_REFUSED},
                                         ClrUsedCase{256, 1, TR_REFUSED},
                                         ClrUsedCase{256, 8, TR_REFUSED}, ClrUsedCase{2, 4, TR_OK},
                                         ClrUsedCase{2, 8, TR_OK}));

struct PolarityCase {
    std::string name;
    std::array<uint8_t, 8> colours;
    bool zeroIsBlack;
};

void PrintTo(const PolarityCase &c, std::ostream *out) {
    *out << c.name;
}

class Polarity : public testing::TestWithParam<PolarityCase> {};

// Entry 0 alone decides: blue, green and red all 0 mean a 0 bit is black, and then every
// byte of the result (fill bits included) is the complement of the input's, except where
// pixels were cleared. Otherwise the bytes stay as they are.
TEST_P(Polarity, EntryZeroDecidesTheBits) {
    const int width = 40, height = 40; // stride 8: bytes 5 to 7 of a row are fill
    std::vector<uint8_t> rows(8 * height);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 37 + 11);
    DibFields fields;
    fields.width = width;
    fields.height = height;
    fields.colours = GetParam().colours;
    RunOutcome outcome = RunLibrary(MakeDibBytes(fields, rows));
    ASSERT_EQ(outcome.code, TR_OK);
    std::vector<uint8_t> out = RowsOfResult(outcome);
    uint8_t flip = GetParam().zeroIsBlack ? 0xFF : 0x00;
    for (int y = 0; y < height; ++y) {
        for (int b : {5, 6, 7}) // fill bytes are never touched
            EXPECT_EQ(out[y * 8 + b], rows[y * 8 + b] ^ flip) << "row " << y << " byte " << b;
        if (y >= 15 && y < 25) { // byte 2 holds pixels 16 to 23, inside the peeled frame
            EXPECT_EQ(out[y * 8 + 2], rows[y * 8 + 2] ^ flip) << "row " << y;
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(outcome.result.begin() + 40, outcome.result.begin() + 48),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    ColourTables, Polarity,
    testing::Values(PolarityCase{"BlackWhite", {0, 0, 0, 0, 255, 255, 255, 0}, true},
                    PolarityCase{"BlackWithFourthByte", {0, 0, 0, 255, 255, 255, 255, 0}, true},
                    PolarityCase{"BlackBlack", {0, 0, 0, 0, 0, 0, 0, 0}, true},
                    PolarityCase{"RedOneIsNotBlack", {0, 0, 1, 0, 255, 255, 255, 0}, false},
                    PolarityCase{"BlueOneIsNotBlack", {1, 0, 0, 0, 0, 0, 0, 0}, false},
                    PolarityCase{"WhiteBlack", {255, 255, 255, 0, 0, 0, 0, 0}, false},
                    PolarityCase{"WhiteWhite", {255, 255, 255, 0, 255, 255, 255, 0}, false}),
    [](const testing::TestParamInfo<PolarityCase> &info) { return info.param.name; });

struct BlockSizeCase {
    std::string name;
    int32_t width;
    int32_t height;
    size_t blockSize; // SIZE_MAX: exactly the bytes of the DIB
    int32_t expected;
};

void PrintTo(const BlockSizeCase &c, std::ostream *out) {
    *out << c.name;
}

class BlockSize : public testing::TestWithParam<BlockSizeCase> {};

// A block must hold the header, the colour table and every row its header claims; sizes
// whose rows cannot exist are refused, never allocated short.
TEST_P(BlockSize, IsHeldAgainstTheHeader) {
    const BlockSizeCase &c = GetParam();
    DibFields fields;
    fields.width = c.width;
    fields.height = c.height;
    // Rows for the header's claim when it is small; the block size decides what is there.
    int64_t magnitude = c.height < 0 ? -int64_t{c.height} : c.height;
    size_t claimed = magnitude <= 1000 && c.width >= 0 && c.width <= 1000
                         ? Stride(c.width) * static_cast<size_t>(magnitude)
                         : 0;
    RunOutcome outcome = RunLibrary(MakeDibBytes(fields, Rows(claimed, 0x55)), c.blockSize);
    EXPECT_EQ(outcome.code, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockSize,
    testing::Values(
        BlockSizeCase{"Exact", 100, 30, SIZE_MAX, TR_OK},
        BlockSizeCase{"LongerThanNeeded", 100, 30, 48 + 16 * 30 + 100, TR_OK},
        BlockSizeCase{"OneByteShort", 100, 30, 48 + 16 * 30 - 1, TR_REFUSED},
        BlockSizeCase{"HeaderAndTableOnly", 100, 30, 48, TR_REFUSED},
        BlockSizeCase{"EmptyImageInHeaderAndTable", 0, 30, 48, TR_OK},
        BlockSizeCase{"ShorterThanColourTable", 0, 0, 47, TR_REFUSED},
        BlockSizeCase{"ShorterThanClrUsed", 0, 0, 35, TR_REFUSED},
        BlockSizeCase{"EmptyBlock", 0, 0, 0, TR_REFUSED},
        BlockSizeCase{"WidthMinusTwoToThe31", INT32_MIN, 1, 48 + 4096, TR_REFUSED},
        BlockSizeCase{"HeightMinusTwoToThe31", 8, INT32_MIN, 48 + 4096, TR_REFUSED},
        BlockSizeCase{"RowsBeyondThirtyTwoBits", INT32_MAX, INT32_MAX, 48 + 4096, TR_REFUSED},
        BlockSizeCase{"RowsJustBeyondThirtyTwoBits", 32, 536870912, 48 + 4096, TR_REFUSED},
        BlockSizeCase{"WidestRowInSmallBlock", INT32_MAX, 1, 48 + 4096, TR_REFUSED},
        BlockSizeCase{"TallestZeroWidth", 0, INT32_MAX, 48, TR_OK}),
    [](const testing::TestParamInfo<BlockSizeCase> &info) { return info.param.name; });

// A top-down DIB (negative height) comes back top-down with its rows in the same memory
// order, so the picture keeps its orientation; and its edges are peeled as those of the
// same picture stored bottom-up.
TEST(PackedDib, TopDownKeepsItsOrientation) {
    const int width = 64, height = 80;
    // Deep band at the top of the picture, shallow one at the bottom, text between.
    auto top = [](int x, int y) { return y < 30 || y >= 75 || (x % 5 == 0 && y % 4 == 0); };
    Picture topDown = Picture::Drawn(width, height, top);
    Picture bottomUp =
        Picture::Drawn(width, height, [&](int x, int y) { return top(x, height - 1 - y); });

    DibFields fields;
    fields.width = width;
    fields.height = -height;
    RunOutcome down = RunLibrary(MakeDibBytes(fields, dibtest::RowsOf(topDown)));
    RunOutcome up = RunLibrary(dibtest::DibOf(bottomUp));
    ASSERT_EQ(down.code, TR_OK);
    ASSERT_EQ(up.code, TR_OK);
    EXPECT_EQ(ReadI32(down.result, 8), -height);
    EXPECT_EQ(ReadI32(up.result, 8), height);

    Picture fromDown = dibtest::PictureOf(down.result);
    Picture fromUp = dibtest::PictureOf(up.result);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(fromDown.At(x, y), fromUp.At(x, height - 1 - y)) << x << "," << y;
    // The deep band's rows are gone, and the text below it is still there.
    EXPECT_FALSE(fromDown.At(20, 29));
    EXPECT_TRUE(fromDown.At(20, 32));
}

} // namespace
