// The PNG decoder over PngSuite (every valid file against Qt's own PNG reader, the depth
// and alpha each colour type must become, the fourteen broken files and their texts), the
// PNG files of the other suites, hand-made files for transparency, resolution, limits and
// the texts of short or foreign data, and content detection.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::Compare;
using testsupport::ReadBytes;
using testsupport::TestDataPath;

bool DecodeBytes(CxImage &image, const std::vector<uint8_t> &bytes,
                 uint32_t type = CXIMAGE_FORMAT_PNG) {
    return image.Decode(bytes.data(), bytes.size(), type);
}

// The image as a viewer shows it: ToQImage, with the transparent index or transparent
// colour clear as well (Qt's reader turns tRNS into alpha).
QImage Shown(const CxImage &image) {
    QImage out = testsupport::ToQImage(image);
    RGBQUAD key = image.GetTransColor();
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            bool clear = false;
            if (image.GetTransIndex() >= 0)
                clear = image.GetPixelIndex(x, y) == image.GetTransIndex();
            else if (image.IsTransColorEnabled()) {
                RGBQUAD c = image.GetPixelColor(x, y);
                clear = c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen &&
                        c.rgbBlue == key.rgbBlue;
            }
            if (clear)
                out.setPixelColor(static_cast<int>(x), static_cast<int>(y), QColor(0, 0, 0, 0));
        }
    return out;
}

// The bit depth in a PNG file's header.
int FileDepth(const std::vector<uint8_t> &png) {
    return png.size() > 24 ? png[24] : 0;
}

// Qt 6.4 misreads 16-bit RGB files with a tRNS colour (it clears 315 of the 453 pixels of
// tbbn2c16 that equal it exactly, and its opaque colours are off too): those two files
// are checked against their raw samples below instead.
bool QtMisreadsTransparency(const std::string &name) {
    return name == "tbbn2c16.png" || name == "tbgn2c16.png";
}

// Decodes a file and compares it with what Qt reads from the same file. 16-bit samples are
// cut to 8 bits here and rounded by Qt, hence the tolerance of one for them.
void ExpectSameAsQt(const std::filesystem::path &path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, bytes)) << path << ": " << image.GetLastError();
    QImage expected(QString::fromStdString(path.string()));
    ASSERT_FALSE(expected.isNull()) << path;
    int tolerance = FileDepth(bytes) == 16 ? 1 : 0;
    auto d = Compare(Shown(image), expected, tolerance);
    EXPECT_TRUE(d.sameSize) << path;
    EXPECT_EQ(d.differentPixels, 0u) << path << " peak " << d.peak;
}

std::vector<std::string> SuiteFiles(bool valid) {
    std::vector<std::string> names;
    auto dir = TestDataPath("pngsuite");
    if (!std::filesystem::exists(dir))
        return names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && (name[0] != 'x') == valid)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ----- PngSuite ---------------------------------------------------------------------------

TEST(PngSuite, EveryValidFileMatchesQtsReading) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    auto names = SuiteFiles(true);
    EXPECT_GE(names.size(), 160u);
    for (const auto &name : names) {
        SCOPED_TRACE(name);
        if (!QtMisreadsTransparency(name))
            ExpectSameAsQt(TestDataPath("pngsuite/" + name));
    }
}

// The file name says colour type (character 4) and depth (characters 6 and 7): each
// becomes the nearest depth the image holds, with the alpha plane for the alpha types.
TEST(PngSuite, ColourTypesBecomeTheNearestHeldDepth) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    for (const auto &name : SuiteFiles(true)) {
        if (name[0] == 't') // transparency is checked on its own below
            continue;
        SCOPED_TRACE(name);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, ReadBytes(TestDataPath("pngsuite/" + name))));
        char colourType = name[4];
        int depth = std::stoi(name.substr(6, 2));
        uint32_t bpp = colourType == '2' || colourType == '6' ? 24
                       : colourType == '4'                    ? 8
                       : depth == 1                           ? 1
                       : depth <= 4                           ? 4
                                                              : 8;
        EXPECT_EQ(image.GetBpp(), bpp);
        EXPECT_EQ(image.AlphaIsValid(), colourType == '4' || colourType == '6');
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_PNG);
        if (colourType == '0' || colourType == '4') {
            EXPECT_TRUE(image.IsGrayScale());
        }
    }
}

TEST(PngSuite, TransparencyTakesTheFormThatFitsTheChunk) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    struct Case {
        const char *file;
        int32_t transIndex;
        bool alphaPalette;
        bool transColour;
        bool alphaPlane;
    };
    const Case cases[] = {
        {"tbbn3p08.png", 0, false, false, false},  // one clear entry, the rest opaque
        {"tp1n3p08.png", 0, false, false, false},  //
        {"tm3n3p02.png", -1, true, false, false},  // several levels of alpha
        {"tbbn0g04.png", 15, false, false, false}, // grey level → its index
        {"tbrn2c08.png", -1, false, true, false},  // 8-bit colour → transparent colour
        {"tbbn2c16.png", -1, false, false, true},  // 16-bit colour → alpha, exact
        {"tbwn0g16.png", -1, false, false, true},  // 16-bit grey → alpha, exact
        {"tp0n3p08.png", -1, false, false, false}, // no tRNS
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, ReadBytes(TestDataPath(std::string("pngsuite/") + c.file))));
        EXPECT_EQ(image.GetTransIndex(), c.transIndex);
        EXPECT_EQ(image.AlphaPaletteIsEnabled(), c.alphaPalette);
        EXPECT_EQ(image.IsTransColorEnabled(), c.transColour);
        EXPECT_EQ(image.AlphaIsValid(), c.alphaPlane);
    }
    CxImage colour;
    ASSERT_TRUE(DecodeBytes(colour, ReadBytes(TestDataPath("pngsuite/tbrn2c08.png"))));
    RGBQUAD key = colour.GetTransColor();
    EXPECT_EQ((std::vector<int>{key.rgbRed, key.rgbGreen, key.rgbBlue}),
              (std::vector<int>{255, 255, 255}));
}

// The samples of a non-interlaced 32×32 RGB 16-bit PngSuite file, unfiltered here by
// hand: an independent reference where Qt cannot serve.
std::vector<uint8_t> RawRgb16Samples(const std::vector<uint8_t> &png) {
    const size_t stride = 32 * 6;
    std::vector<uint8_t> idat;
    for (size_t i = 8; i + 12 <= png.size();) {
        size_t length =
            size_t(png[i]) << 24 | size_t(png[i + 1]) << 16 | size_t(png[i + 2]) << 8 | png[i + 3];
        if (std::memcmp(&png[i + 4], "IDAT", 4) == 0)
            idat.insert(idat.end(), png.begin() + i + 8, png.begin() + i + 8 + length);
        i += 12 + length;
    }
    std::vector<uint8_t> filtered(32 * (stride + 1));
    uLongf size = filtered.size();
    if (uncompress(filtered.data(), &size, idat.data(), idat.size()) != Z_OK)
        return {};
    std::vector<uint8_t> out(32 * stride);
    for (size_t y = 0; y < 32; ++y) {
        uint8_t filter = filtered[y * (stride + 1)];
        for (size_t x = 0; x < stride; ++x) {
            int a = x >= 6 ? out[y * stride + x - 6] : 0;
            int b = y > 0 ? out[(y - 1) * stride + x] : 0;
            int c = x >= 6 && y > 0 ? out[(y - 1) * stride + x - 6] : 0;
            int p = a + b - c;
            int paeth = std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c) ? a
                        : std::abs(p - b) <= std::abs(p - c)                                     ? b
                                                             : c;
            int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paeth
                                          : 0;
            out[y * stride + x] =
                static_cast<uint8_t>(filtered[y * (stride + 1) + 1 + x] + predictor);
        }
    }
    return out;
}

// 16-bit RGB with a white tRNS colour: exactly the pixels whose samples are all 0xFFFF are
// clear, and every pixel has the high bytes of its samples.
TEST(PngSuite, SixteenBitTransparentColourClearsExactlyItsPixels) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    for (const char *name : {"tbbn2c16.png", "tbgn2c16.png"}) {
        SCOPED_TRACE(name);
        auto bytes = ReadBytes(TestDataPath(std::string("pngsuite/") + name));
        std::vector<uint8_t> raw = RawRgb16Samples(bytes);
        ASSERT_EQ(raw.size(), 32u * 32 * 6);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, bytes));
        ASSERT_TRUE(image.AlphaIsValid());
        size_t clear = 0;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                const uint8_t *sample = &raw[(y * 32 + x) * 6];
                bool white = std::all_of(sample, sample + 6, [](uint8_t v) { return v == 255; });
                EXPECT_EQ(image.AlphaGetRow(y)[x], white ? 0 : 255);
                clear += white;
                RGBQUAD c = image.GetPixelColor(x, y);
                EXPECT_EQ((std::vector<int>{c.rgbRed, c.rgbGreen, c.rgbBlue}),
                          (std::vector<int>{sample[0], sample[2], sample[4]}));
            }
        EXPECT_GT(clear, 0u);
    }
}

TEST(PngSuite, PhysInMetresGivesDotsPerInch) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    struct Case {
        const char *file;
        int32_t xDpi, yDpi;
    };
    // cdun: 1000 pixels per metre = 25.4 dpi; cdfn/cdhn/cdsn state only an aspect ratio.
    const Case cases[] = {{"cdun2c08.png", 25, 25},
                          {"cdfn2c08.png", 96, 96},
                          {"cdhn2c08.png", 96, 96},
                          {"cdsn2c08.png", 96, 96},
                          {"basn2c08.png", 96, 96}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, ReadBytes(TestDataPath(std::string("pngsuite/") + c.file))));
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
    }
}

TEST(PngSuite, BrokenFilesFailWithLibpngsText) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    struct Case {
        const char *file;
        const char *text;
    };
    const Case cases[] = {
        {"xs1n0g01.png", "Not a PNG file"},     {"xs2n0g01.png", "Not a PNG file"},
        {"xs4n0g01.png", "Not a PNG file"},     {"xs7n0g01.png", "Not a PNG file"},
        {"xcrn0g04.png", "Not a PNG file"},     {"xlfn0g04.png", "Not a PNG file"},
        {"xhdn0g08.png", "IHDR: CRC error"},    {"xc1n0g08.png", "Invalid IHDR data"},
        {"xc9n2c08.png", "Invalid IHDR data"},  {"xd0n2c08.png", "Invalid IHDR data"},
        {"xd3n2c08.png", "Invalid IHDR data"},  {"xd9n2c08.png", "Invalid IHDR data"},
        {"xdtn0g01.png", "IEND: out of place"}, {"xcsn0g01.png", "IDAT: CRC error"},
    };
    EXPECT_EQ(SuiteFiles(false).size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = ReadBytes(TestDataPath(std::string("pngsuite/") + c.file));
        CxImage image;
        EXPECT_FALSE(imaging::DecodePng(image, bytes.data(), bytes.size(), 0));
        EXPECT_STREQ(image.GetLastError(), c.text);
        // Through the loader too: detection finds nothing else, the PNG text stays.
        CxImage loaded;
        EXPECT_FALSE(DecodeBytes(loaded, bytes));
        EXPECT_STREQ(loaded.GetLastError(), c.text);
        EXPECT_FALSE(loaded.IsValid());
    }
}

// ----- the other suites -------------------------------------------------------------------

// Every PNG of the other suites (reference pictures included) decodes as Qt reads it.
TEST(OtherSuites, EveryPngMatchesQtsReading) {
    SKIP_IF_MISSING(TestDataPath("sdl_image/sample.png"));
    const char *folders[] = {"pillow",   "sdl_image",     "libgdiplus",   "scans-unpaper",
                             "image-rs", "kimageformats", "image-extras", "derived"};
    size_t checked = 0;
    for (const char *folder : folders) {
        auto dir = TestDataPath(folder);
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".png")
                continue;
            SCOPED_TRACE(entry.path().string());
            ExpectSameAsQt(entry.path());
            ++checked;
        }
    }
    EXPECT_GE(checked, 100u);
}

TEST(OtherSuites, PngUnderAnotherNameIsFoundByContent) {
    auto path = TestDataPath("pillow/pnm/courB08.pbm"); // a PNG, despite its name
    SKIP_IF_MISSING(path);
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, ReadBytes(path), CXIMAGE_FORMAT_PNM));
    EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_PNG);
}

// ----- hand-made files --------------------------------------------------------------------

void AppendChunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data) {
    auto put32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(
        static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

std::vector<uint8_t> Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

struct Chunk {
    const char *type;
    std::vector<uint8_t> data;
};

// A PNG of the given header whose image data is `filtered` (rows with their filter bytes),
// with `extra` chunks before the image data.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType,
                             const std::vector<uint8_t> &filtered,
                             const std::vector<Chunk> &extra = {}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr = Be32(width);
    auto h = Be32(height);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    AppendChunk(png, "IHDR", ihdr);
    for (const auto &chunk : extra)
        AppendChunk(png, chunk.type, chunk.data);
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()));
    packed.resize(packedSize);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

// `count` unfiltered rows of `bytes` bytes (filter byte included), every sample `value`.
std::vector<uint8_t> Rows(size_t count, size_t bytes, uint8_t value) {
    std::vector<uint8_t> rows(count * bytes, value);
    for (size_t r = 0; r < count; ++r)
        rows[r * bytes] = 0;
    return rows;
}

// Two 16-bit grey pixels that share their high byte, one of them named by tRNS: only that
// one may turn transparent, which cutting to 8 bits before matching would get wrong.
TEST(HandMade, SixteenBitTransparentGreyMatchesOnFullSamples) {
    auto png = MakePng(2, 1, 16, 0, {0, 0x12, 0x34, 0x12, 0x99}, {{"tRNS", {0x12, 0x34}}});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, png)) << image.GetLastError();
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 0);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 255);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0x12);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 0x12);
}

// A 2-bit grey image: levels 0..3 land on the 4-bit grey ramp at 0, 85, 170, 255, and the
// tRNS level follows its pixels. Five pixels make the last byte half full.
// The same for colour: 16-bit RGB samples equal to tRNS in the high bytes only stay opaque.
TEST(HandMade, SixteenBitTransparentColourMatchesOnFullSamples) {
    auto png = MakePng(2, 1, 16, 2, {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7},
                       {{"tRNS", {1, 2, 3, 4, 5, 6}}});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, png)) << image.GetLastError();
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGetRow(0)[0], 0);
    EXPECT_EQ(image.AlphaGetRow(0)[1], 255);
    RGBQUAD c = image.GetPixelColor(1, 0);
    EXPECT_EQ((std::vector<int>{c.rgbRed, c.rgbGreen, c.rgbBlue}), (std::vector<int>{1, 3, 5}));
}

TEST(HandMade, TwoBitGreyWidensOntoTheFourBitRamp) {
    auto png = MakePng(5, 1, 2, 0, {0, 0b00011011, 0b10000000}, {{"tRNS", {0, 2}}});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, png)) << image.GetLastError();
    ASSERT_EQ(image.GetBpp(), 4u);
    const int levels[] = {0, 85, 170, 255, 170};
    for (uint32_t x = 0; x < 5; ++x)
        EXPECT_EQ(image.GetPixelColor(x, 0).rgbRed, levels[x]) << x;
    EXPECT_EQ(image.GetPixelColor(2, 0).rgbRed,
              image.GetPaletteColor(static_cast<uint32_t>(image.GetTransIndex())).rgbRed);
}

TEST(HandMade, OutOfRangeTransparentGreyMatchesNothing) {
    auto png = MakePng(1, 1, 1, 0, {0, 0x80}, {{"tRNS", {0, 7}}});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, png)) << image.GetLastError();
    EXPECT_EQ(image.GetTransIndex(), -1);
}

TEST(HandMade, PaletteIndicesBeyondThePaletteShowBlack) {
    auto png = MakePng(2, 1, 2, 3, {0, 0b01110000}, {{"PLTE", {255, 0, 0, 0, 255, 0}}});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, png)) << image.GetLastError();
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbGreen, 255);
    RGBQUAD beyond = image.GetPixelColor(1, 0);
    EXPECT_EQ(beyond.rgbRed + beyond.rgbGreen + beyond.rgbBlue, 0);
}

TEST(HandMade, ResolutionRoundsToTheNearestDotPerInch) {
    // 11811 px/m = 299.99 dpi; 3937 px/m = 99.99 dpi.
    std::vector<uint8_t> phys = Be32(11811);
    auto y = Be32(3937);
    phys.insert(phys.end(), y.begin(), y.end());
    phys.push_back(1);
    auto png = MakePng(1, 1, 8, 0, {0, 0}, {{"pHYs", phys}});
    CxImage image;
    ASSERT_TRUE(DecodeBytes(image, png)) << image.GetLastError();
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 100);
}

TEST(HandMade, LimitsRefuseHugeImagesBeforeAllocating) {
    // Wider than any image may be: libpng refuses the header under its user limit.
    auto wide = MakePng(kMaxDimension + 1, 1, 8, 0, {0, 0});
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, wide));
    EXPECT_STREQ(image.GetLastError(), "Invalid IHDR data");
    // Within libpng's limits but beyond the object's pixel cap: the object's text.
    auto big = MakePng(5000, 5000, 8, 0, {0, 0});
    CxImage capped;
    capped.SetMaxPixels(1'000'000);
    EXPECT_FALSE(imaging::DecodePng(capped, big.data(), big.size(), 0));
    EXPECT_STREQ(capped.GetLastError(), kCreateNoMemoryText);
}

TEST(HandMade, ShortAndForeignDataGiveTheirTexts) {
    auto whole = MakePng(4, 4, 8, 2, Rows(4, 13, 0x40));
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *text;
    };
    std::vector<Case> cases = {
        {"empty", {}, "Not a PNG file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "Not a PNG file"},
        {"part of the signature", {0x89, 'P', 'N'}, "Read Error"},
        {"signature only", std::vector<uint8_t>(whole.begin(), whole.begin() + 8), "Read Error"},
        {"header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 20), "Read Error"},
        {"image data cut", std::vector<uint8_t>(whole.begin(), whole.end() - 20), "Read Error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CxImage image;
        EXPECT_FALSE(imaging::DecodePng(image, c.bytes.data(), c.bytes.size(), 0));
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
    // Every prefix of a valid file fails cleanly.
    for (size_t n = 0; n + 12 < whole.size(); ++n) {
        CxImage image;
        EXPECT_FALSE(imaging::DecodePng(image, whole.data(), n, 0)) << n;
        EXPECT_NE(image.GetLastError()[0], '\0') << n;
    }
}

// A chunk before the image data that states more bytes than the file holds is refused
// before libpng sizes a buffer for it (a 2 GB text claim used to cost 2 GB and half a
// minute); a claim past the end by a single byte is refused the same way.
TEST(HandMade, ChunkLengthPastTheEndIsRefusedBeforeItIsRead) {
    struct Case {
        const char *type;
        uint32_t claimedPastData; // bytes claimed beyond the chunk data present
    };
    const Case cases[] = {{"tEXt", 0x7A000025}, {"zTXt", 0x7A000025}, {"iCCP", 0x7A000025},
                          {"prVt", 0x40000000}, {"tEXt", 1},          {"PLTE", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " +" + std::to_string(c.claimedPastData));
        auto png = MakePng(3, 2, 8, 0, Rows(2, 4, 0x40), {{c.type, {'a', 0, 'b'}}});
        // The extra chunk follows the 8-byte signature and the 25-byte IHDR chunk.
        const size_t lengthAt = 8 + 25;
        const size_t present = png.size() - lengthAt - 8;
        const auto length = Be32(
            static_cast<uint32_t>(std::min<uint64_t>(present + c.claimedPastData, 0x7FFFFFFF)));
        std::copy(length.begin(), length.end(), png.begin() + lengthAt);
        CxImage image;
        EXPECT_FALSE(DecodeBytes(image, png));
        EXPECT_STREQ(image.GetLastError(), "Read Error");
    }
}

// ----- content detection ------------------------------------------------------------------

TEST(Detection, PngLoadsUnderAnyCodeAndTextUnderPngGivesThePngText) {
    auto png = MakePng(3, 2, 8, 2, Rows(2, 10, 0x7F));
    CxImage direct;
    ASSERT_TRUE(imaging::DecodePng(direct, png.data(), png.size(), 0)) << direct.GetLastError();
    for (uint32_t type : {0u, 1u, 3u, 6u, 11u}) {
        SCOPED_TRACE(type);
        CxImage image;
        ASSERT_TRUE(DecodeBytes(image, png, type)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_PNG);
        EXPECT_STREQ(image.GetLastError(), "");
    }
    const std::string text = "This is a plain text file, not a picture.\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    CxImage image;
    EXPECT_FALSE(DecodeBytes(image, bytes, CXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastError(), "Not a PNG file");
}

} // namespace
