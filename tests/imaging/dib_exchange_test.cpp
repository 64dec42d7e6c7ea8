// The image object as a packed DIB in a global memory block: the exact layout that
// CopyToHandle gives (the border library reads it byte by byte), round trips at every
// depth with widths that leave fill bits, top-down blocks, resolution both ways, and
// CreateFromHANDLE refusing every kind of malformed block while leaving the image empty.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "globalmem.h"
#include "ximage.h"

namespace {

// Assembles a little-endian 32-bit value from four bytes, lowest first, the byte order of every
// DIB header field; bytes 28 00 00 00 give 40.
uint32_t Get32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Little-endian 16-bit read, used for the planes and bit-count fields at offsets 12 and 14.
uint16_t Get16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Writes the low byte first, so Get32 reads back exactly what Put32 stored; a negative height cast
// to uint32_t lands as its two's-complement bytes.
void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Low byte at p[0], high byte at p[1], matching Get16.
void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Owns a block for the length of a test.
class Block {
  public:
    // Adopts a handle made elsewhere, such as the result of CopyToHandle, and frees it when the
    // test ends, even after a failed ASSERT returns early.
    explicit Block(HGLOBAL handle) : handle_(handle) {}
    // Allocates a zero-filled block of exactly bytes.size() and copies the test's bytes in; an
    // empty vector skips the copy, so nothing is written through a lock of a zero-length block.
    explicit Block(const std::vector<uint8_t> &bytes) : handle_(GlobalAlloc(GHND, bytes.size())) {
        if (handle_ != nullptr && !bytes.empty()) {
            std::memcpy(GlobalLock(handle_), bytes.data(), bytes.size());
            GlobalUnlock(handle_);
        }
    }
    // Each Block frees its handle once; the deleted copy operations keep a second owner from
    // freeing it again.
    ~Block() { GlobalFree(handle_); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    HGLOBAL get() const { return handle_; }
    // Copies the whole block, as long as GlobalSize reports, so size checks on the result measure
    // the block CopyToHandle allocated.
    std::vector<uint8_t> Bytes() const {
        const auto *p = static_cast<const uint8_t *>(GlobalLock(handle_));
        std::vector<uint8_t> out(p, p + GlobalSize(handle_));
        GlobalUnlock(handle_);
        return out;
    }

  private:
    HGLOBAL handle_;
};

// An image whose every pixel differs from its neighbours, fill bits left zero.
void FillPattern(CxImage &image) {
    // Read once; it chooses between writing raw bytes (24 bits) and setting palette indices (1, 4
    // or 8 bits).
    const uint32_t bpp = image.GetBpp();
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            // Mixes x and y so neighbours differ: (1,0) gives 5+0+1 = 6 and (0,1) gives 0+3+1 = 4.
            const auto v = static_cast<uint8_t>(x * 5 + y * 3 + (x ^ y));
            // At 24 bits the three bytes of a pixel are written straight into its row, each with a
            // different value, so swapped channels would show.
            if (bpp == 24) {
                uint8_t *p = image.GetRow(y) + 3 * static_cast<size_t>(x);
                p[0] = v;
                p[1] = static_cast<uint8_t>(v + 1);
                p[2] = static_cast<uint8_t>(v * 7);
            } else {
                // The mask keeps the index inside the depth: 6 becomes 0 at 1 bit and stays 6 at 4
                // bits; fill bits past the width are never touched.
                image.SetPixelIndex(x, y, static_cast<uint8_t>(v & ((1u << bpp) - 1)));
            }
        }
    }
    // Gives every palette entry a distinct colour, so a table written or read in the wrong order
    // fails the palette comparison.
    for (uint32_t i = 0; i < image.GetNumColors(); ++i)
        image.SetPaletteColor(i, MakeRGBQuad(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                                             static_cast<uint8_t>(255 - i)));
}

// A well-formed block: header, `colours` table entries, rows bottom-up (or top-down when
// `topDown`), with room for exactly those rows.
std::vector<uint8_t> MakeDib(int32_t width, int32_t height, uint16_t bpp, uint32_t colours,
                             uint32_t headerSize = 40) {
    // Goes through int64_t before negating so even INT32_MIN would give a row count without signed
    // overflow.
    const uint32_t rows = height < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(height))
                                     : static_cast<uint32_t>(height);
    const size_t stride = DibStride(static_cast<uint32_t>(width), bpp);
    // For depths of 8 or less a colour count of 0 means a full table of 1 << bpp entries, e.g. 256
    // entries (1024 bytes) at 8 bits; above 8 bits no table is written unless a count is given.
    const uint32_t tableEntries = colours == 0 && bpp <= 8 ? (1u << bpp) : colours;
    // The vector starts zeroed, so compression (offset 16) stays 0 and the resolution fields (24,
    // 28) stay 0, which the 96-dpi test relies on.
    std::vector<uint8_t> dib(headerSize + tableEntries * 4 + stride * rows);
    // Header fields written: size at 0, width at 4, height at 8 (negative means top-down), planes
    // at 12, bit count at 14, colours used at 32.
    Put32(&dib[0], headerSize);
    Put32(&dib[4], static_cast<uint32_t>(width));
    Put32(&dib[8], static_cast<uint32_t>(height));
    Put16(&dib[12], 1);
    Put16(&dib[14], bpp);
    Put32(&dib[32], colours);
    return dib;
}

struct RoundTripCase {
    uint32_t width, height, bpp;
};

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// Fills a pattern, sets different X and Y resolutions so a swapped pair would fail, then copies
// out to a block and back into a new image.
TEST_P(RoundTripTest, GivesBackTheSameImage) {
    const RoundTripCase &c = GetParam();
    CxImage source;
    ASSERT_NE(source.Create(c.width, c.height, c.bpp, 0), nullptr);
    FillPattern(source);
    source.SetXDPI(300);
    source.SetYDPI(72);

    Block dib(source.CopyToHandle());
    ASSERT_NE(dib.get(), nullptr);
    CxImage back;
    ASSERT_TRUE(back.CreateFromHANDLE(dib.get()));
    EXPECT_EQ(back.GetWidth(), c.width);
    EXPECT_EQ(back.GetHeight(), c.height);
    EXPECT_EQ(back.GetBpp(), c.bpp);
    EXPECT_EQ(back.GetXDPI(), 300);
    EXPECT_EQ(back.GetYDPI(), 72);
    // The whole pixel buffer is compared, fill bits included, which FillPattern leaves zero; a
    // round trip that dirties padding fails here.
    ASSERT_EQ(back.GetSizeOfPixels(), source.GetSizeOfPixels());
    EXPECT_EQ(std::memcmp(back.GetRow(0), source.GetRow(0), source.GetSizeOfPixels()), 0);
    // Only indexed images carry a palette worth comparing.
    if (c.bpp <= 8) {
        EXPECT_EQ(std::memcmp(back.GetPalette(), source.GetPalette(),
                              source.GetNumColors() * sizeof(RGBQUAD)),
                  0);
    }
}

// Widths 13 and 33 at 1 bit and 9 at 4 bits leave fill bits in each row; 7 at 8 bits and 5 or 1 at
// 24 bits leave row padding; 1x1 is the smallest image.
INSTANTIATE_TEST_SUITE_P(Depths, RoundTripTest,
                         testing::Values(RoundTripCase{13, 7, 1}, RoundTripCase{1, 1, 1},
                                         RoundTripCase{33, 5, 1}, RoundTripCase{9, 4, 4},
                                         RoundTripCase{7, 3, 8}, RoundTripCase{5, 6, 24},
                                         RoundTripCase{1, 2, 24}));

TEST(CopyToHandleTest, OneBitLayoutIsWhatTheBorderLibraryReads) {
    CxImage image;
    ASSERT_NE(image.Create(10, 3, 1, 0), nullptr);
    image.SetPixelIndex(0, 0, 1); // top-left
    image.SetPixelIndex(9, 2, 1); // bottom-right
    image.SetXDPI(300);
    image.SetYDPI(600);
    Block dib(image.CopyToHandle());
    ASSERT_NE(dib.get(), nullptr);
    const std::vector<uint8_t> b = dib.Bytes();
    // 40-byte header, two 4-byte table entries, then 3 rows: 10 pixels at 1 bit need 2 bytes,
    // padded to 4 per row, so 60 bytes.
    ASSERT_EQ(b.size(), 40u + 8u + 3u * 4u);
    EXPECT_EQ(Get32(&b[0]), 40u);
    EXPECT_EQ(Get32(&b[4]), 10u);
    EXPECT_EQ(Get32(&b[8]), 3u); // positive: bottom-up
    EXPECT_EQ(Get16(&b[12]), 1);
    EXPECT_EQ(Get16(&b[14]), 1);
    EXPECT_EQ(Get32(&b[16]), 0u);     // uncompressed
    // 300 dpi / 0.0254 m = 11811.02, rounded to 11811; the next field is 600 dpi, 23622.05,
    // rounded to 23622.
    EXPECT_EQ(Get32(&b[24]), 11811u); // 300 dpi in pixels per metre, rounded
    EXPECT_EQ(Get32(&b[28]), 23622u);
    EXPECT_EQ(Get32(&b[32]), 2u);
    // Entry 0 is black and entry 1 white, each stored as blue, green, red, reserved.
    const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    EXPECT_EQ(std::memcmp(&b[40], table, 8), 0);
    // Rows start at byte 48, the bottom row first.
    EXPECT_EQ(b[48], 0x00);
    // Image row 2 comes first; x = 9 sits in the second byte, and with the leftmost pixel in the
    // high bit, x = 8 is 0x80 and x = 9 is 0x40.
    EXPECT_EQ(b[49], 0x40);
    // Image row 0 is the third row in the block, 8 bytes on; its x = 0 is the high bit of its
    // first byte.
    EXPECT_EQ(b[48 + 8], 0x80);
    EXPECT_EQ(b[48 + 8 + 1], 0x00);
}

// 24 bits: 3 pixels take 9 bytes, padded to 12 per row, and no table. 4 bits: 3 pixels take 12
// bits, padded to 4 bytes per row, after a 16-entry table of 64 bytes.
TEST(CopyToHandleTest, TrueColourHasNoTableAndPaletteImagesAFullOne) {
    CxImage colour;
    ASSERT_NE(colour.Create(3, 2, 24, 0), nullptr);
    Block dib(colour.CopyToHandle());
    const std::vector<uint8_t> b = dib.Bytes();
    EXPECT_EQ(Get32(&b[32]), 0u);
    EXPECT_EQ(b.size(), 40u + 2u * 12u);

    CxImage grey;
    ASSERT_NE(grey.Create(3, 2, 4, 0), nullptr);
    Block greyDib(grey.CopyToHandle());
    const std::vector<uint8_t> g = greyDib.Bytes();
    EXPECT_EQ(Get32(&g[32]), 16u);
    EXPECT_EQ(g.size(), 40u + 64u + 2u * 4u);
}

TEST(CopyToHandleTest, EmptyImageGivesNoBlock) {
    CxImage empty;
    EXPECT_EQ(empty.CopyToHandle(), nullptr);
}

// With 8 bits and no count the table has 256 entries, so rows start at 40 + 1024; each 8-pixel row
// takes 8 bytes. The first row stored becomes image row 0.
TEST(CreateFromHandleTest, NegativeHeightMeansTopDownRows) {
    std::vector<uint8_t> dib = MakeDib(8, -2, 8, 0);
    const size_t rows = 40 + 256 * 4;
    dib[rows] = 11;     // first row in the block
    dib[rows + 8] = 22; // second
    Block block(dib);
    CxImage image;
    ASSERT_TRUE(image.CreateFromHANDLE(block.get()));
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 11);
    EXPECT_EQ(image.GetPixelIndex(0, 1), 22);
}

// The image had 300 dpi beforehand, so this also shows a zero field replaces the old value instead
// of keeping it.
TEST(CreateFromHandleTest, ZeroResolutionFieldsGive96) {
    Block block(MakeDib(4, 4, 1, 2));
    CxImage image;
    image.SetXDPI(300);
    ASSERT_TRUE(image.CreateFromHANDLE(block.get()));
    EXPECT_EQ(image.GetXDPI(), 96);
    EXPECT_EQ(image.GetYDPI(), 96);
}

TEST(CreateFromHandleTest, ShortTableAndLongHeaderArePlacedRight) {
    // A V4-sized header (108 bytes) and a table of 3 entries for 8 bits: the rows follow
    // the entries actually present, and the missing entries are black.
    std::vector<uint8_t> dib = MakeDib(4, 1, 8, 3, 108);
    // Written at table entry 2 (offset 108 + 8); the rows begin after the three entries present,
    // at 108 + 12, where the first pixel takes index 2.
    const RGBQUAD third = MakeRGBQuad(1, 2, 3);
    std::memcpy(&dib[108 + 8], &third, 4);
    dib[108 + 12] = 2;
    Block block(dib);
    CxImage image;
    ASSERT_TRUE(image.CreateFromHANDLE(block.get()));
    EXPECT_EQ(image.GetPixelIndex(0, 0), 2);
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 1);
    // Entry 200 lies past the three supplied entries and reads as black.
    EXPECT_EQ(image.GetPaletteColor(200).rgbRed, 0);
}

struct MalformedCase {
    const char *name;
    std::vector<uint8_t> bytes;
};

std::vector<MalformedCase> MalformedCases() {
    std::vector<MalformedCase> cases;
    // Each case keeps a name for SCOPED_TRACE and the bytes to be placed in a block.
    auto add = [&](const char *name, std::vector<uint8_t> bytes) {
        cases.push_back({name, std::move(bytes)});
    };
    // Takes the base by value and overwrites a 4- or 2-byte field at the given offset, so every
    // case differs from the good block in one field only.
    auto edited = [](std::vector<uint8_t> dib, size_t at, uint32_t value, int width = 4) {
        if (width == 4)
            Put32(&dib[at], value);
        else
            Put16(&dib[at], static_cast<uint16_t>(value));
        return dib;
    };
    // The base: 9x3 at 1 bit with two table entries and a 40-byte header, which the later test
    // confirms is accepted.
    const std::vector<uint8_t> good = MakeDib(9, 3, 1, 2);
    // 39 bytes, one short of the smallest header.
    add("ShorterThanTheHeader", std::vector<uint8_t>(good.begin(), good.begin() + 39));
    // 12 is below the 40 the reader accepts.
    add("HeaderSizeBelow40", edited(good, 0, 12));
    add("HeaderSizePastTheBlock", edited(good, 0, 4000));
    add("DepthTwo", edited(good, 14, 2, 2));
    add("DepthZero", edited(good, 14, 0, 2));
    add("DepthSixteen", edited(good, 14, 16, 2));
    add("DepthHuge", edited(good, 14, 0xFFFF, 2));
    add("RunLengthCompression", edited(good, 16, 1));
    add("BitFieldsCompression", edited(good, 16, 3));
    // Three table entries declared for a depth that indexes only two.
    add("ThreeColoursForOneBit", edited(good, 32, 3));
    add("HugeColourCount", edited(good, 32, 0xFFFFFFFF));
    add("LastRowCutShort", std::vector<uint8_t>(good.begin(), good.end() - 1));
    // 44 bytes hold the header and only one of the two table entries.
    add("TableCutShort", std::vector<uint8_t>(good.begin(), good.begin() + 44));
    add("WidthZero", edited(good, 4, 0));
    add("HeightZero", edited(good, 8, 0));
    add("NegativeWidth", edited(good, 4, static_cast<uint32_t>(-9)));
    add("HugeWidth", edited(good, 4, 1u << 24));
    add("HugeHeight", edited(good, 8, 0x7FFFFFFF));
    add("HeightInt32Min", edited(good, 8, 0x80000000u));
    // Height 4 claims one more row than the block holds; the next case asks the same through a
    // top-down height of -4.
    add("RowsForTallerImage", edited(good, 8, 4));
    add("TopDownRowsForTallerImage", edited(good, 8, static_cast<uint32_t>(-4)));
    return cases;
}

// Each image starts as a valid 5x5 picture, so a refusal must also clear what was there.
TEST(CreateFromHandleTest, RefusesMalformedBlocksAndLeavesTheImageEmpty) {
    for (const MalformedCase &c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        Block block(c.bytes);
        // No case is empty, so each block must allocate.
        ASSERT_NE(block.get(), nullptr);
        CxImage image;
        ASSERT_NE(image.Create(5, 5, 24, 0), nullptr); // something to be replaced
        EXPECT_FALSE(image.CreateFromHANDLE(block.get()));
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_EQ(image.GetWidth(), 0u);
    }
}

// Without this, a case could fail because the base itself is refused.
TEST(CreateFromHandleTest, TheWellFormedBlockOfTheMalformedTableIsAccepted) {
    // Guards the table above: every case fails for its own edit, not for a broken base.
    Block block(MakeDib(9, 3, 1, 2));
    CxImage image;
    EXPECT_TRUE(image.CreateFromHANDLE(block.get()));
}

// The second call runs on an image the first call already emptied and must still fail on a
// zero-length block.
TEST(CreateFromHandleTest, NullAndEmptyBlocksFail) {
    CxImage image;
    ASSERT_NE(image.Create(2, 2, 1, 0), nullptr);
    EXPECT_FALSE(image.CreateFromHANDLE(nullptr));
    EXPECT_FALSE(image.IsValid());
    Block empty(GlobalAlloc(GHND, 0));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_FALSE(image.CreateFromHANDLE(empty.get()));
    EXPECT_EQ(image.GetHeight(), 0u);
}

// 100 x 100 = 10000 pixels: a cap of 9999 refuses with the out-of-memory text and a cap of 10000
// accepts, so the cap is inclusive.
TEST(CreateFromHandleTest, HonoursThePixelCap) {
    Block block(MakeDib(100, 100, 1, 2));
    CxImage image;
    image.SetMaxPixels(9999);
    EXPECT_FALSE(image.CreateFromHANDLE(block.get()));
    EXPECT_STREQ(image.GetLastError(), kCreateNoMemoryText);
    image.SetMaxPixels(10000);
    EXPECT_TRUE(image.CreateFromHANDLE(block.get()));
}

} // namespace
