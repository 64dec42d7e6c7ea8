// The PCX decoder: the kimageformats, image-extras and SDL_image suites against their
// reference pictures, pillow's files (two of them invalid), small generated files for
// each header check, run-length rule, depth and plane layout, palette source and
// resolution, and content detection (PCX found under code 0 and under a wrong code;
// every other format's file and plain text refused).
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "tga_pcx_test_support.h"
#include "ximage.h"

namespace {

using testsupport::ExpectMatchesReference;
using testsupport::ReadBytes;
using testsupport::TestDataPath;

// ----- generated files ----------------------------------------------------------------

// A PCX file put together field by field: the 128-byte header, `pixels` (already
// encoded), and the 256-colour palette when `endPalette` holds one.
struct PcxFile {
    // Defaults give the smallest valid file: one pixel (the window is inclusive, so xMax 0 means
    // width 1) in three 8-bit planes of one byte each, with pixel bytes below 0xC0 so they stand
    // as literals.
    uint8_t manufacturer = 10;
    uint8_t version = 5;
    uint8_t encoding = 1;
    uint8_t bits = 8;
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t hDpi = 0, vDpi = 0;
    uint8_t planes = 3;
    uint16_t bytesPerLine = 1;
    std::vector<uint8_t> headerPalette; // up to 48 bytes, red-green-blue
    std::vector<uint8_t> pixels = {1, 2, 3};
    std::vector<uint8_t> endPalette; // 768 bytes, written after a 0x0C marker

    // Header fields are laid out at their fixed offsets in a zeroed 128-byte block; bytes not set
    // here, such as 64 and 70 onwards, stay zero, and the 16-bit fields are little-endian.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b(128, 0);
        auto put16 = [&b](size_t at, uint16_t v) {
            // Low byte first: 300 is written as 0x2C then 0x01.
            b[at] = static_cast<uint8_t>(v);
            b[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        b[0] = manufacturer;
        b[1] = version;
        b[2] = encoding;
        b[3] = bits;
        put16(4, xMin);
        put16(6, yMin);
        put16(8, xMax);
        put16(10, yMax);
        put16(12, hDpi);
        put16(14, vDpi);
        // The header palette occupies offsets 16 to 63, so an empty vector leaves it all black,
        // which the standard-colours test relies on.
        std::copy(headerPalette.begin(), headerPalette.end(), b.begin() + 16);
        b[65] = planes;
        put16(66, bytesPerLine);
        // The word at offset 68 is always written as 1; no test varies it.
        put16(68, 1);
        b.insert(b.end(), pixels.begin(), pixels.end());
        // The 0x0C marker and 768 palette bytes make the last 769 bytes of the file, which is
        // where the header test spoils the marker.
        if (!endPalette.empty()) {
            b.push_back(0x0C);
            b.insert(b.end(), endPalette.begin(), endPalette.end());
        }
        return b;
    }
};

// Run-length codes raw bytes as literals, except those that look like run markers.
std::vector<uint8_t> Literals(const std::vector<uint8_t> &raw) {
    std::vector<uint8_t> out;
    for (uint8_t b : raw) {
        // A byte with both top bits set would be read as a run count, so it is written as a run of
        // one (0xC1) followed by the value: 0xA5 stays 0xA5, while 0xFF becomes 0xC1 0xFF.
        if (b >= 0xC0)
            out.push_back(0xC1);
        out.push_back(b);
    }
    return out;
}

bool DecodePcxBytes(CxImage &image, const std::vector<uint8_t> &bytes) {
    // Calls the PCX decoder directly rather than through CxImage::Decode, so no content detection
    // or other format's decoder is involved.
    return imaging::DecodePcx(image, bytes.data(), bytes.size(), 0);
}

std::string Rgb(RGBQUAD c) {
    char text[16];
    // Six lowercase hex digits, red first; the 16-byte buffer holds them and the terminator.
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.rgbRed, c.rgbGreen, c.rgbBlue);
    return text;
}

// Each pixel as "rrggbb", rows from the top.
std::vector<std::string> Pixels(const CxImage &image) {
    std::vector<std::string> out;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            out.push_back(Rgb(image.GetPixelColor(x, y)));
    return out;
}

// Palette indices per pixel, rows from the top; used where the test checks indices rather than
// colours.
std::vector<uint8_t> Indices(const CxImage &image) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            out.push_back(image.GetPixelIndex(x, y));
    return out;
}

// A 256-colour palette whose entry i is (i, 255 - i, i / 2).
std::vector<uint8_t> RampPalette() {
    // Entry 0 is 00ff00 and entry 255 is ff007f, the two colours the 256-colour test expects.
    std::vector<uint8_t> p;
    for (int i = 0; i < 256; ++i)
        p.insert(p.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i / 2)});
    return p;
}

// ----- suites ---------------------------------------------------------------------------

TEST(PcxDecoder, SuiteFilesMatchTheirReferences) {
    // Each stem names a .pcx file and a .png of the same stem; the decoded PCX must match the PNG
    // as decoded by the support helper.
    SKIP_IF_MISSING(TestDataPath("kimageformats/pcx"));
    const char *kStems[] = {
        "kimageformats/pcx/16color",      "kimageformats/pcx/CGA_FSD",
        "kimageformats/pcx/ICONDOC",      "kimageformats/pcx/bw",
        "kimageformats/pcx/ccbug_463951", "kimageformats/pcx/dice_rgba",
        "kimageformats/pcx/indexed4",     "kimageformats/pcx/indexed8",
        "kimageformats/pcx/mono",         "kimageformats/pcx/rgb-gimp-2.8.10",
        "kimageformats/pcx/rgb",          "image-extras/pcx/24bit",
        "image-extras/pcx/256-palette",   "sdl_image/sample",
    };
    for (const char *stem : kStems)
        ExpectMatchesReference(TestDataPath(std::string(stem) + ".pcx"),
                               TestDataPath(std::string(stem) + ".png"), CXIMAGE_FORMAT_PCX);
}

TEST(PcxDecoder, SuiteFilesWithoutReferencesDecode) {
    SKIP_IF_MISSING(TestDataPath("pillow/pcx"));
    struct Expected {
        const char *file;
        uint32_t width, height, bpp;
        int32_t dpi;
    };
    // Width and height come from the inclusive window, so pil184, whose window starts at (1, 1),
    // is still 447 wide; a resolution the decoder finds implausible comes back as 96.
    const Expected kFiles[] = {
        {"pillow/pcx/odd_stride.pcx", 371, 150, 8, 300}, // odd bytes per line
        {"pillow/pcx/p_4_planes.pcx", 1, 1, 4, 100},
        {"pillow/pcx/pil184.pcx", 447, 144, 1, 298}, // window starts at (1, 1)
        // The header holds the screen mode's size (640 × 350), which is no resolution.
        {"kimageformats/pcx/ICONDOC.pcx", 640, 350, 4, 96},
    };
    for (const Expected &e : kFiles) {
        SCOPED_TRACE(e.file);
        std::vector<uint8_t> bytes = ReadBytes(TestDataPath(e.file));
        CxImage image;
        ASSERT_TRUE(image.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_PCX))
            << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), e.width);
        EXPECT_EQ(image.GetHeight(), e.height);
        EXPECT_EQ(image.GetBpp(), e.bpp);
        EXPECT_EQ(image.GetXDPI(), e.dpi);
        EXPECT_EQ(image.GetYDPI(), e.dpi);
    }
}

TEST(PcxDecoder, InvalidSuiteFilesFailWithTheirText) {
    SKIP_IF_MISSING(TestDataPath("pillow/pcx"));
    struct Invalid {
        const char *file;
        const char *text;
    };
    // The exact error text is compared, so a change of wording in the decoder breaks this test.
    const Invalid kFiles[] = {
        {"pillow/pcx/ossfuzz-4836216264589312.pcx", "PCX file has unknown encoding scheme"},
        // 12 bytes per line cannot hold a row of 88 8-bit pixels.
        {"pillow/pcx/01r_00.pcx", "corrupted PCX"},
    };
    for (const Invalid &f : kFiles) {
        std::vector<uint8_t> bytes = ReadBytes(TestDataPath(f.file));
        CxImage image;
        EXPECT_FALSE(image.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_PCX)) << f.file;
        EXPECT_STREQ(image.GetLastError(), f.text) << f.file;
    }
}

// ----- header checks ------------------------------------------------------------------

struct HeaderCase {
    const char *what;
    PcxFile file;
    const char *text;
    // Zero leaves the file whole; the "shorter than a header" case cuts it to 100 bytes, short of
    // the 128-byte header.
    size_t cutTo = 0; // when non-zero, the file is cut to this many bytes
};

// The file is taken by value, so each case changes its own copy and the shared `ok` file stays the
// valid baseline.
PcxFile With(PcxFile f, void (*change)(PcxFile &)) {
    change(f);
    return f;
}

TEST(PcxDecoder, HeaderChecksGiveTheirTexts) {
    const PcxFile ok; // one pixel of three 8-bit planes, run-length coded as literals
    // Each case makes one change to the valid file, so its text shows which check failed; 2 bits
    // and 3 planes, like 8 bits and 3 planes, would pass, while 4 or 8 bits in 2 planes are
    // refused.
    const std::vector<HeaderCase> kCases = {
        {"manufacturer 11", With(ok, [](PcxFile &f) { f.manufacturer = 11; }),
         "Error: Not a PCX file"},
        {"version 1", With(ok, [](PcxFile &f) { f.version = 1; }), "Error: Not a PCX file"},
        {"version 6", With(ok, [](PcxFile &f) { f.version = 6; }), "Error: Not a PCX file"},
        {"3 bits per plane", With(ok, [](PcxFile &f) { f.bits = 3; }), "Error: Not a PCX file"},
        {"no planes", With(ok, [](PcxFile &f) { f.planes = 0; }), "Error: Not a PCX file"},
        {"shorter than a header", ok, "Can't read PCX image", 100},
        {"encoding 2", With(ok, [](PcxFile &f) { f.encoding = 2; }),
         "PCX file has unknown encoding scheme"},
        {"five planes", With(ok, [](PcxFile &f) { f.planes = 5; }),
         "Can't handle image with more than 4 planes"},
        {"4 bits in 2 planes", With(ok, [](PcxFile &f) { f.bits = 4, f.planes = 2; }),
         "Can't read PCX image"},
        {"8 bits in 2 planes", With(ok, [](PcxFile &f) { f.planes = 2; }), "Can't read PCX image"},
        {"window ends before it starts", With(ok, [](PcxFile &f) { f.xMin = 2; }), "corrupted PCX"},
        {"too few bytes per line", With(ok, [](PcxFile &f) { f.xMax = 1; }), "corrupted PCX"},
        {"256 colours without the palette",
         With(ok, [](PcxFile &f) { f.planes = 1, f.pixels = {7}; }), "bad color map signature"},
        {"256 colours with a wrong marker",
         With(ok, [](PcxFile &f) { f.planes = 1, f.pixels = {7}, f.endPalette = RampPalette(); }),
         "bad color map signature", 0},
        {"rows for a taller image", With(ok, [](PcxFile &f) { f.yMax = 1; }), "corrupted PCX"},
        {"stored rows cut short",
         With(ok,
              [](PcxFile &f) {
                  // With encoding 0 the rows are read as stored, and two bytes cannot fill the
                  // three needed for one pixel of three planes.
                  f.encoding = 0, f.pixels = {1, 2};
              }),
         "corrupted PCX"},
    };
    for (const HeaderCase &c : kCases) {
        std::vector<uint8_t> bytes = c.file.Bytes();
        if (c.cutTo != 0)
            bytes.resize(c.cutTo);
        // Only the wrong-marker case has an end palette; its 0x0C marker sits 769 bytes from the
        // end, before the 768 palette bytes.
        if (!c.file.endPalette.empty())
            bytes[bytes.size() - 769] = 0x0D; // spoil the marker
        CxImage image;
        EXPECT_FALSE(DecodePcxBytes(image, bytes)) << c.what;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.what;
    }
    // The unchanged file decodes to its single pixel, so each failure above comes from that case's
    // one change.
    CxImage image;
    EXPECT_TRUE(DecodePcxBytes(image, ok.Bytes())) << image.GetLastError();
    EXPECT_EQ(Pixels(image), std::vector<std::string>{"010203"});
}

// A 1000 × 1000 image in three planes stored raw: 3,000,000 bytes, so the data is complete and
// only the cap of 999,999 pixels, one below the image's 1,000,000, can refuse it.
TEST(PcxDecoder, PixelCapFailsWithTheImageText) {
    PcxFile f;
    f.xMax = 999;
    f.yMax = 999;
    f.bytesPerLine = 1000;
    f.pixels.assign(3000000, 0);
    f.encoding = 0;
    CxImage image;
    image.SetMaxPixels(999999);
    EXPECT_FALSE(DecodePcxBytes(image, f.Bytes()));
    // kCreateNoMemoryText comes from the support header; the decoder passes on the image's own
    // text rather than one of its own.
    EXPECT_STREQ(image.GetLastError(), kCreateNoMemoryText);
}

// A file of 65536 × 65536 pixels in a few bytes is refused before anything is allocated.
TEST(PcxDecoder, RunLengthBombIsRefusedUpFront) {
    // Each 0xFF marker is a run of 63 (its low six bits), so the four bytes expand to at most 126
    // bytes against 65535 bytes per plane row in each of 65536 rows.
    PcxFile f;
    f.xMax = f.yMax = 65535;
    f.bytesPerLine = 65535;
    f.pixels = {0xFF, 0, 0xFF, 0};
    CxImage image;
    EXPECT_FALSE(DecodePcxBytes(image, f.Bytes()));
    EXPECT_STREQ(image.GetLastError(), "corrupted PCX");
}

// ----- run-length data ----------------------------------------------------------------

TEST(PcxDecoder, RunsCrossScanlinesAndPaddingIsDropped) {
    // One 8-bit plane selects a 256-colour palette, so the file needs an end palette; the test
    // checks indices only, so its colours do not matter.
    PcxFile f;
    f.planes = 1;
    f.xMax = 2; // three pixels
    f.yMax = 1; // two rows
    f.bytesPerLine = 4;
    // A run of five 9s (row 0 and its pad byte, one pixel of row 1), then 0xC1 0xC5 (a
    // run of one 0xC5, a value that needs a run), a literal 6 and the pad byte 0.
    f.pixels = {0xC5, 9, 0xC1, 0xC5, 6, 0};
    f.endPalette.assign(768, 0);
    CxImage image;
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8u);
    // Width 3 with 4 bytes per line leaves one pad byte per row: the fourth 9 is row 0's pad and
    // is dropped, the fifth is row 1's first pixel.
    EXPECT_EQ(Indices(image), (std::vector<uint8_t>{9, 9, 9, 9, 0xC5, 6}));
}

TEST(PcxDecoder, RunPastTheEndOfTheImageOrTheData) {
    struct Case {
        const char *what;
        std::vector<uint8_t> pixels;
        const char *text;
    };
    // The default file needs exactly three decoded bytes, so a run that would pass the third byte
    // is an overrun, while data that stops before three bytes, or between a marker and its value,
    // is corruption.
    const Case kCases[] = {
        {"run of four for three bytes", {0xC4, 1}, "repeat count spans end of image"},
        {"run after the image is full", {1, 2, 0xC2, 3}, "repeat count spans end of image"},
        {"data ends inside the rows", {0xC2, 1}, "corrupted PCX"},
        {"data ends before the run value", {1, 2, 0xC1}, "corrupted PCX"},
    };
    for (const Case &c : kCases) {
        PcxFile f;
        f.pixels = c.pixels;
        CxImage image;
        EXPECT_FALSE(DecodePcxBytes(image, f.Bytes())) << c.what;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.what;
    }
}

TEST(PcxDecoder, StoredRowsWithEncodingZero) {
    PcxFile f;
    f.encoding = 0;
    // With encoding 0 bytes of 0xC0 and above are pixel values, which under encoding 1 would need
    // the 0xC1 prefix that Literals adds.
    f.pixels = {0xC3, 0xC4, 0xC5}; // stored as is: no run markers
    CxImage image;
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(Pixels(image), std::vector<std::string>{"c3c4c5"});
}

// ----- depths, planes and palettes ------------------------------------------------------

TEST(PcxDecoder, MonochromeIsOneBitBlackAndWhite) {
    // Ten 1-bit pixels need two bytes: 0xA5 gives 1 0 1 0 0 1 0 1 and the first two bits of 0xFF
    // give 1 1; the other six bits of 0xFF lie past the width.
    PcxFile f;
    f.bits = 1;
    f.planes = 1;
    f.xMax = 9; // ten pixels in two bytes
    f.bytesPerLine = 2;
    f.headerPalette = {10, 20, 30, 40, 50, 60}; // ignored for monochrome
    f.pixels = Literals({0xA5, 0xFF});
    CxImage image;
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 1u);
    // Indices are 0 for black and 1 for white, and the header palette's colours are not used.
    EXPECT_EQ(Indices(image), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}));
    EXPECT_EQ(Rgb(image.GetPaletteColor(0)), "000000");
    EXPECT_EQ(Rgb(image.GetPaletteColor(1)), "ffffff");
    EXPECT_EQ(image.GetRow(0)[1], 0xC0); // bits after the last pixel are clear
}

// Plane k supplies bit k of each pixel's index: with planes 0xFF 0x0F 0x33 0x55, pixel 1 has bits
// from planes 0 and 3, giving 1 + 8 = 9.
TEST(PcxDecoder, BitPlanesCombineIntoFourBitIndices) {
    struct Case {
        uint8_t planes;
        std::vector<uint8_t> pixels; // one byte per plane: eight pixels
        std::vector<uint8_t> indices;
    };
    const Case kCases[] = {
        {2, {0xF0, 0xCC}, {3, 3, 1, 1, 2, 2, 0, 0}},
        {3, {0x80, 0x40, 0x20}, {1, 2, 4, 0, 0, 0, 0, 0}},
        {4, {0xFF, 0x0F, 0x33, 0x55}, {1, 9, 5, 13, 3, 11, 7, 15}},
    };
    // Entry i of the header palette is (i × 16, 0, 0), so entry 15 being f00000 shows the header
    // palette is used for every plane count here.
    std::vector<uint8_t> palette;
    for (int i = 0; i < 16; ++i)
        palette.insert(palette.end(), {static_cast<uint8_t>(i * 16), 0, 0});
    for (const Case &c : kCases) {
        PcxFile f;
        f.bits = 1;
        f.planes = c.planes;
        f.xMax = 7;
        f.headerPalette = palette;
        f.pixels = Literals(c.pixels);
        CxImage image;
        ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), 4u);
        EXPECT_EQ(Indices(image), c.indices) << int(c.planes) << " planes";
        EXPECT_EQ(Rgb(image.GetPaletteColor(15)), "f00000");
    }
}

TEST(PcxDecoder, PackedTwoAndFourBitPixels) {
    PcxFile f;
    f.bits = 2;
    f.planes = 1;
    f.xMax = 4; // five pixels
    f.bytesPerLine = 2;
    f.headerPalette = {0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 255};
    // 0x1B is 00 01 10 11, giving indices 0 to 3, and 0x80's first two bits give 2; the row needs
    // two bytes because five 2-bit pixels take 10 bits.
    f.pixels = {0x1B, 0x80}; // 0 1 2 3 | 2
    CxImage image;
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    // Two-bit pixels come out as a 4-bit image, with the header palette's first four entries as
    // its colours.
    EXPECT_EQ(image.GetBpp(), 4u);
    EXPECT_EQ(Pixels(image),
              (std::vector<std::string>{"000000", "00ffff", "ff00ff", "ffffff", "ff00ff"}));

    f.bits = 4;
    f.bytesPerLine = 3;
    // Four-bit pixels are nibbles, high nibble first: five of them take three bytes, and the low
    // nibble of 0x10 lies past the width.
    f.pixels = {0x01, 0x23, 0x10}; // 0 1 2 3 | 1
    // The same image object is decoded a second time, and only the new indices are checked.
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(Indices(image), (std::vector<uint8_t>{0, 1, 2, 3, 1}));
    EXPECT_EQ(image.GetRow(0)[2], 0x10); // the nibble after the last pixel is clear
}

// Files that carry no palette of their own: version 3 says so, and an all-black header
// palette is taken to mean the same. CGA's four colours, or the EGA's sixteen, stand in.
TEST(PcxDecoder, StandardColoursWhenTheFileHasNone) {
    struct Case {
        uint8_t version;
        uint8_t bits;
        uint8_t planes;
        std::vector<uint8_t> headerPalette;
        std::string colour1;
    };
    // An empty header palette is all black, which gives CGA colour 1 for 2 bits and EGA colour 1
    // for four planes; version 3 ignores even a non-black palette, which version 5 uses as it
    // stands.
    const Case kCases[] = {
        {5, 2, 1, {}, "55ffff"},
        {5, 1, 4, {}, "0000aa"},
        {3, 1, 4, std::vector<uint8_t>(48, 0x77), "0000aa"},
        {5, 1, 4, std::vector<uint8_t>(48, 0x77), "777777"},
    };
    for (const Case &c : kCases) {
        PcxFile f;
        f.version = c.version;
        f.bits = c.bits;
        f.planes = c.planes;
        f.headerPalette = c.headerPalette;
        // One pixel with one zero byte per plane, all below 0xC0 so they are literals.
        f.pixels.assign(c.planes, 0);
        CxImage image;
        ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
        EXPECT_EQ(Rgb(image.GetPaletteColor(1)), c.colour1)
            << "version " << int(c.version) << ", " << int(c.bits) << " bits";
    }
}

TEST(PcxDecoder, TwoHundredFiftySixColoursFromTheEndPalette) {
    PcxFile f;
    f.planes = 1;
    f.xMax = 1;
    f.bytesPerLine = 2;
    // Index 0, then 0xFF written as a run of one because it looks like a marker.
    f.pixels = {0x00, 0xC1, 0xFF};
    f.endPalette = RampPalette();
    CxImage image;
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"00ff00", "ff007f"}));
}

TEST(PcxDecoder, ThreePlanesAreRgbAndAFourthIsAlpha) {
    PcxFile f;
    f.xMax = 1;
    f.bytesPerLine = 2;
    // Each row holds its planes one after another, bytesPerLine bytes each: red 10 11, green 20
    // 21, blue 30 31, so pixel 0 is 102030.
    f.pixels = {0x10, 0x11, 0x20, 0x21, 0x30, 0x31};
    CxImage image;
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24u);
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"102030", "112131"}));
    // Three planes give a 24-bit image with no alpha channel.
    EXPECT_FALSE(image.AlphaIsValid());

    f.planes = 4;
    // The fourth plane's row follows the blue one and becomes the alpha channel, while the colours
    // stay as before.
    f.pixels.insert(f.pixels.end(), {0x00, 0x80});
    ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"102030", "112131"}));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 0x00);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 0x80);
}

TEST(PcxDecoder, ResolutionOnlyWhenPlausible) {
    struct Case {
        uint16_t hDpi, vDpi;
        int32_t x, y;
    };
    // Only the listed plausible pairs are kept; a zero, 65535, a screen mode's size or the image's
    // own size (2 × 1 here) falls back to 96 on both axes.
    const Case kCases[] = {
        {300, 300, 300, 300}, {200, 100, 200, 100},   {0, 0, 96, 96},
        {300, 0, 96, 96},     {65535, 65535, 96, 96}, // nonsense
        {640, 480, 96, 96},   {320, 200, 96, 96},     // screen modes
        {2, 1, 96, 96},                               // the image's own size
    };
    for (const Case &c : kCases) {
        PcxFile f;
        f.xMax = 1;
        f.bytesPerLine = 2;
        f.pixels.assign(6, 0);
        f.hDpi = c.hDpi;
        f.vDpi = c.vDpi;
        CxImage image;
        ASSERT_TRUE(DecodePcxBytes(image, f.Bytes())) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.x) << c.hDpi << "x" << c.vDpi;
        EXPECT_EQ(image.GetYDPI(), c.y) << c.hDpi << "x" << c.vDpi;
    }
}

// ----- content detection ----------------------------------------------------------------

// Under code 0 every decoder before PCX in the detection order sees the file first, and
// must let it through; under a wrong code the same happens after that code's decoder.
TEST(PcxDecoder, EverySuiteFileIsFoundByContentDetection) {
    // Each file is tried under code 0 and three wrong codes; it must still decode as PCX with an
    // empty last error, so a refusal by another decoder must leave no text behind.
    SKIP_IF_MISSING(TestDataPath("kimageformats/pcx"));
    const char *kFiles[] = {"sdl_image/sample.pcx",
                            "kimageformats/pcx/16color.pcx",
                            "kimageformats/pcx/CGA_FSD.pcx",
                            "kimageformats/pcx/ICONDOC.pcx",
                            "kimageformats/pcx/bw.pcx",
                            "kimageformats/pcx/ccbug_463951.pcx",
                            "kimageformats/pcx/dice_rgba.pcx",
                            "kimageformats/pcx/indexed4.pcx",
                            "kimageformats/pcx/indexed8.pcx",
                            "kimageformats/pcx/mono.pcx",
                            "kimageformats/pcx/rgb.pcx",
                            "image-extras/pcx/24bit.pcx",
                            "image-extras/pcx/256-palette.pcx",
                            "pillow/pcx/odd_stride.pcx",
                            "pillow/pcx/p_4_planes.pcx",
                            "pillow/pcx/pil184.pcx"};
    for (const char *file : kFiles)
        for (uint32_t code : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_BMP},
                              uint32_t{CXIMAGE_FORMAT_TGA}, uint32_t{CXIMAGE_FORMAT_WBMP}}) {
            std::vector<uint8_t> bytes = ReadBytes(TestDataPath(file));
            CxImage image;
            EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), code))
                << file << " under " << code << ": " << image.GetLastError();
            EXPECT_EQ(image.GetType(), uint32_t{CXIMAGE_FORMAT_PCX}) << file << " under " << code;
            EXPECT_STREQ(image.GetLastError(), "");
        }
}

TEST(PcxDecoder, RefusesEveryFileOfOtherFormats) {
    // Files of every format but PCX; requiring more than 500 keeps the test from passing on an
    // almost empty data set.
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    std::vector<std::filesystem::path> files = testsupport::FilesNotOfFormat({".pcx"});
    ASSERT_GT(files.size(), 500u);
    for (const auto &path : files) {
        std::vector<uint8_t> bytes = ReadBytes(path);
        CxImage image;
        EXPECT_FALSE(DecodePcxBytes(image, bytes)) << path;
        // A refusal must always say why, so an empty error text fails the test.
        EXPECT_STRNE(image.GetLastError(), "") << path;
    }
}

TEST(PcxDecoder, TextGivesAPcxTextUnderThePcxCode) {
    // Under the explicit PCX code, each text sample must fail with the not-a-PCX text, the one the
    // header checks give for a wrong manufacturer, version, depth or plane count.
    for (const std::string &text : testsupport::TextSamples()) {
        CxImage image;
        const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
        EXPECT_FALSE(image.Decode(bytes, text.size(), CXIMAGE_FORMAT_PCX)) << text;
        EXPECT_STREQ(image.GetLastError(), "Error: Not a PCX file") << text;
    }
}

} // namespace
