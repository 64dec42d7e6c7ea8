// The TGA decoder: the pillow, kimageformats, image-rs and SDL_image suites against their
// reference pictures, the suites' invalid files and fuzz regressions, small generated
// files for each header check, origin corner, run-length rule, depth and colour map, and
// content detection (TGA found under code 0 and under a wrong code; every other format's
// file and plain text refused).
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

// A TGA file put together field by field; `body` is everything after the header (image
// ID, colour map, pixels, footer).
struct TgaFile {
    // Length of the image ID, whose bytes must lead `body`.
    uint8_t idLength = 0;
    // 1 declares a colour map; the header cases show that 2 is refused as "Not a TGA".
    uint8_t mapType = 0;
    // 2 is uncompressed true colour. The tests also use 1 (colour-mapped), 3 (grey) and their
    // run-length forms 9, 10 and 11.
    uint8_t type = 2;
    // Index of the map's first entry; stored pixel indices count from it.
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t bits = 24;
    // The low four bits count attribute (alpha) bits. 0x10 and 0x20 move the origin to the right
    // and to the top, and 0x40 is an interleave bit, which the decoder refuses.
    uint8_t descriptor = 0;
    // With the other defaults, these three zero bytes make one black 24-bit pixel.
    std::vector<uint8_t> body = {0, 0, 0};

    std::vector<uint8_t> Bytes() const {
        // The 18-byte header, with 16-bit fields stored low byte first. Bytes 8 to 11, the image's
        // x and y origin, are always zero.
        const uint8_t header[18] = {idLength,
                                    mapType,
                                    type,
                                    static_cast<uint8_t>(mapFirst),
                                    static_cast<uint8_t>(mapFirst >> 8),
                                    static_cast<uint8_t>(mapLength),
                                    static_cast<uint8_t>(mapLength >> 8),
                                    mapBits,
                                    0,
                                    0,
                                    0,
                                    0,
                                    static_cast<uint8_t>(width),
                                    static_cast<uint8_t>(width >> 8),
                                    static_cast<uint8_t>(height),
                                    static_cast<uint8_t>(height >> 8),
                                    bits,
                                    descriptor};
        // Header and body are laid end to end with nothing between, so `body` must itself hold any
        // ID, map, pixels and footer in file order.
        std::vector<uint8_t> b(sizeof header + body.size());
        std::memcpy(b.data(), header, sizeof header);
        std::copy(body.begin(), body.end(), b.begin() + sizeof header);
        return b;
    }
};

// Decodes with the TGA decoder alone, without content detection.
bool DecodeTgaBytes(CxImage &image, const std::vector<uint8_t> &bytes) {
    return imaging::DecodeTga(image, bytes.data(), bytes.size(), 0);
}

// Lower-case hex "rrggbb"; for example, red 0xAA gives "aa0000". Alpha is left out.
std::string Rgb(RGBQUAD c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.rgbRed, c.rgbGreen, c.rgbBlue);
    return text;
}

// Each pixel as "rrggbb", rows from the top, for comparing small pictures at a glance.
std::vector<std::string> Pixels(const CxImage &image) {
    std::vector<std::string> out;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            out.push_back(Rgb(image.GetPixelColor(x, y)));
    return out;
}

// Reads the alpha plane row by row; call it only when AlphaIsValid is true, as every caller here
// does.
std::vector<uint8_t> Alpha(const CxImage &image) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            out.push_back(image.AlphaGetRow(y)[x]);
    return out;
}

// ----- suites ---------------------------------------------------------------------------

struct Referenced {
    // Also used for invalid files, where `reference` holds the expected error text instead of a
    // path.
    const char *file;
    const char *reference;
    // Allowed per-channel difference passed to ExpectMatchesReference.
    int tolerance = 0;
};

const Referenced kReferenced[] = {
    {"kimageformats/tga/bw.tga", "kimageformats/tga/bw.png"},
    {"kimageformats/tga/bwa.tga", "kimageformats/tga/bwa.png"},
    {"kimageformats/tga/colormapped.tga", "kimageformats/tga/colormapped.png"},
    // devarea.tga.json names the picture of extarea.tga as its reference.
    {"kimageformats/tga/devarea.tga", "kimageformats/tga/extarea.png"},
    {"kimageformats/tga/extarea.tga", "kimageformats/tga/extarea.png"},
    {"kimageformats/tga/rgb-gimp-2.8.10-bottom-left.tga",
     "kimageformats/tga/rgb-gimp-2.8.10-bottom-left.png"},
    {"kimageformats/tga/rgb-gimp-2.8.10-rle-bottom-left.tga",
     "kimageformats/tga/rgb-gimp-2.8.10-rle-bottom-left.png"},
    {"kimageformats/tga/rgb-gimp-2.8.10-rle-top-left.tga",
     "kimageformats/tga/rgb-gimp-2.8.10-rle-top-left.png"},
    {"kimageformats/tga/rgb-gimp-2.8.10-top-left.tga",
     "kimageformats/tga/rgb-gimp-2.8.10-top-left.png"},
    {"kimageformats/tga/rgb.tga", "kimageformats/tga/rgb.png"},
    {"kimageformats/tga/rgb16.tga", "kimageformats/tga/rgb16.png"},
    // image-rs widens 5-bit channels by rounding v × 255 / 31, one off here and there from
    // the bit replication used here (which rgb16.tga's reference matches exactly).
    {"image-rs/tga/b5-attrib.tga", "image-rs/tga-reference/b5-attrib.tga.png", 1},
    {"image-rs/tga/b5-cmap.tga", "image-rs/tga-reference/b5-cmap.tga.png", 1},
    {"image-rs/tga/b5-noattrib.tga", "image-rs/tga-reference/b5-noattrib.tga.png", 1},
    {"image-rs/tga/b5-unused-cmap.tga", "image-rs/tga-reference/b5-unused-cmap.tga.png", 1},
    {"image-rs/tga/bottom_left.tga", "image-rs/tga-reference/bottom_left.tga.png"},
    {"image-rs/tga/bottom_right.tga", "image-rs/tga-reference/bottom_right.tga.png"},
    {"image-rs/tga/cmap_offset.tga", "image-rs/tga-reference/cmap_offset.tga.png"},
    {"image-rs/tga/top_left.tga", "image-rs/tga-reference/top_left.tga.png"},
    {"image-rs/tga/top_right.tga", "image-rs/tga-reference/top_right.tga.png"},
    {"pillow/tga/cross_scan_line.tga", "pillow/tga/cross_scan_line.png"},
    {"pillow/tga/p_16.tga", "pillow/tga/p_16.png"},
    {"pillow/tga/200x32_p_bl_raw_origin.tga", "pillow/tga/200x32_p.png"},
    {"sdl_image/sample.tga", "sdl_image/sample.png"},
};

TEST(TgaDecoder, SuiteFilesMatchTheirReferences) {
    // The skip looks at pillow/tga alone, though the list also reads the kimageformats, image-rs
    // and SDL_image files.
    SKIP_IF_MISSING(TestDataPath("pillow/tga"));
    for (const Referenced &r : kReferenced)
        ExpectMatchesReference(TestDataPath(r.file), TestDataPath(r.reference), CXIMAGE_FORMAT_TGA,
                               r.tolerance);
}

// Pillow's files: every mode in both origins, raw and run-length, against one reference
// per mode.
TEST(TgaDecoder, PillowModesOriginsAndCodingsMatchTheirReferences) {
    SKIP_IF_MISSING(TestDataPath("pillow/tga"));
    // Each mode expands to four files, such as 200x32_la_tl_rle.tga, all compared with one PNG
    // such as 200x32_la.png; that makes 24 files in all.
    const char *kModes[] = {"1x1_l",    "200x32_l",   "200x32_la",
                            "200x32_p", "200x32_rgb", "200x32_rgba"};
    for (const char *mode : kModes)
        for (const char *origin : {"bl", "tl"})
            for (const char *coding : {"raw", "rle"})
                ExpectMatchesReference(TestDataPath(std::string("pillow/tga/") + mode + "_" +
                                                    origin + "_" + coding + ".tga"),
                                       TestDataPath(std::string("pillow/tga/") + mode + ".png"),
                                       CXIMAGE_FORMAT_TGA);
}

TEST(TgaDecoder, SuiteFilesWithoutReferencesDecode) {
    SKIP_IF_MISSING(TestDataPath("pillow/tga"));
    struct Expected {
        const char *file;
        uint32_t width, height, bpp;
        bool alpha;
    };
    const Expected kFiles[] = {
        {"pillow/tga/la.tga", 64, 64, 8, true},
        {"pillow/tga/rgba16.tga", 2, 1, 24, false},
        {"pillow/tga/tga_id_field.tga", 100, 100, 24, false},
        {"pillow/tga/rgb32rle.tga", 199, 199, 24, false},
    };
    for (const Expected &e : kFiles) {
        SCOPED_TRACE(e.file);
        std::vector<uint8_t> bytes = ReadBytes(TestDataPath(e.file));
        CxImage image;
        ASSERT_TRUE(image.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_TGA))
            << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), e.width);
        EXPECT_EQ(image.GetHeight(), e.height);
        EXPECT_EQ(image.GetBpp(), e.bpp);
        EXPECT_EQ(image.AlphaIsValid(), e.alpha);
        // These files state no resolution, so they get 96 in both directions.
        EXPECT_EQ(image.GetXDPI(), 96);
        EXPECT_EQ(image.GetYDPI(), 96);
    }
}

// This uses EXPECT because gtest's fatal assertions need a function returning void. A failed
// decode is reported here, and the caller carries on with whatever ToQImage returns.
QImage DecodeToQImage(const std::string &file) {
    std::vector<uint8_t> bytes = ReadBytes(TestDataPath(file));
    CxImage image;
    EXPECT_TRUE(DecodeTgaBytes(image, bytes)) << file << ": " << image.GetLastError();
    return testsupport::ToQImage(image);
}

// Pillow made the two siblings of rgb32rle.tga (bottom-left) by changing the origin bits
// alone, so they decode to its mirror images; pillow checks one pixel of each.
TEST(TgaDecoder, SamePixelsStoredForOtherCornersComeOutMirrored) {
    SKIP_IF_MISSING(TestDataPath("pillow/tga/rgb32rle.tga"));
    QImage bottomLeft = DecodeToQImage("pillow/tga/rgb32rle.tga");
    QImage bottomRight = DecodeToQImage("pillow/tga/rgb32rle_bottom_right.tga");
    QImage topRight = DecodeToQImage("pillow/tga/rgb32rle_top_right.tga");
    // mirrored(true, false) flips left to right only: bottom-right storage differs from
    // bottom-left by column order alone, and top-right also by row order.
    EXPECT_EQ(testsupport::Compare(bottomRight, bottomLeft.mirrored(true, false)).differentPixels,
              0u);
    EXPECT_EQ(testsupport::Compare(topRight, bottomLeft.mirrored(true, true)).differentPixels, 0u);
    // These single pixels at (90, 90) are the ones pillow checks.
    EXPECT_EQ(topRight.pixelColor(90, 90).rgb(), QColor(0, 0, 0).rgb());
    EXPECT_EQ(bottomRight.pixelColor(90, 90).rgb(), QColor(0, 255, 0).rgb());
}

// rgba.tga's descriptor claims 4 attribute bits, but its alpha bytes use all 8: they are
// taken as they stand, where the reference keeps their low four bits, shifted up. The
// colours agree wherever the reference leaves any.
TEST(TgaDecoder, AlphaBytesAreTakenWholeWhateverTheAttributeCount) {
    SKIP_IF_MISSING(TestDataPath("kimageformats/tga/rgba.tga"));
    QImage decoded = DecodeToQImage("kimageformats/tga/rgba.tga");
    QImage reference =
        QImage(QString::fromStdString(TestDataPath("kimageformats/tga/rgba.png").string()))
            .convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(decoded.size(), reference.size());
    int mismatches = 0;
    int distinctAlphas = 0;
    bool seen[256] = {};
    for (int y = 0; y < decoded.height(); ++y)
        for (int x = 0; x < decoded.width(); ++x) {
            QColor ours = decoded.pixelColor(x, y);
            QColor theirs = reference.pixelColor(x, y);
            // The reference keeps the low nibble shifted up, so a decoded alpha of 0x37 must meet
            // 0x70 there. Where the alphas agree, colours are compared unless the reference alpha
            // is 0.
            if (((ours.alpha() & 15) << 4) != theirs.alpha())
                ++mismatches;
            else if (theirs.alpha() != 0 && ours.rgb() != theirs.rgb())
                ++mismatches;
            // Counts distinct decoded alpha values; more than 16 shows the file uses more than the
            // four bits its descriptor declares.
            distinctAlphas += seen[ours.alpha()] ? 0 : 1;
            seen[ours.alpha()] = true;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(distinctAlphas, 16); // more than four bits' worth
}

TEST(TgaDecoder, InvalidSuiteFilesFailWithTheirText) {
    SKIP_IF_MISSING(TestDataPath("pillow/tga"));
    // The second field here is the expected error text.
    const Referenced kInvalid[] = {
        // 8-bit colour-map entries are no TGA entry size (and the file stops at the header).
        {"pillow/tga/p_8.tga", "bad TGA header"},
        {"pillow/tga/cross_scan_line_truncated.tga", "corrupted TGA"},
    };
    for (const Referenced &f : kInvalid) {
        std::vector<uint8_t> bytes = ReadBytes(TestDataPath(f.file));
        CxImage image;
        EXPECT_FALSE(image.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_TGA)) << f.file;
        EXPECT_STREQ(image.GetLastError(), f.reference) << f.file;
        EXPECT_FALSE(image.IsValid());
    }
}

// image-rs's fuzz regressions: each must be refused with one of the TGA texts.
TEST(TgaDecoder, FuzzRegressionsAreRefused) {
    SKIP_IF_MISSING(TestDataPath("image-rs/regression"));
    // Any of the decoder's four texts is accepted, since each regression may fail at a different
    // check.
    const std::vector<std::string> kTexts = {"Not a TGA", "Unknown TGA image type",
                                             "bad TGA header", "corrupted TGA"};
    int seen = 0;
    for (const auto &entry :
         std::filesystem::directory_iterator(TestDataPath("image-rs/regression"))) {
        // Files with other extensions in the directory are passed over.
        if (entry.path().extension() != ".tga")
            continue;
        ++seen;
        std::vector<uint8_t> bytes = ReadBytes(entry.path());
        CxImage image;
        EXPECT_FALSE(DecodeTgaBytes(image, bytes)) << entry.path();
        EXPECT_NE(std::find(kTexts.begin(), kTexts.end(), image.GetLastError()), kTexts.end())
            << entry.path() << ": " << image.GetLastError();
    }
    // Exactly eight .tga regressions are expected, so a file that goes missing or is added fails
    // here instead of going unnoticed.
    EXPECT_EQ(seen, 8);
}

// ----- header checks ------------------------------------------------------------------

struct HeaderCase {
    const char *what;
    TgaFile file;
    const char *text;
};

// Takes `f` by value, applies the change and returns the copy, leaving `ok` untouched for the next
// case.
TgaFile With(TgaFile f, void (*change)(TgaFile &)) {
    change(f);
    return f;
}

TEST(TgaDecoder, HeaderChecksGiveTheirTexts) {
    // The default fields and three-byte body make one black 24-bit pixel, which must decode
    // (checked after the loop).
    const TgaFile ok; // one black 24-bit pixel
    // Each case changes `ok` in one respect. A null text marks the case that is cut to 17 bytes
    // below and must give "Not a TGA". Some traces: type 3 keeps 24 bits, which grey refuses.
    // Height 2 needs 6 pixel bytes, and 3 remain. The two-entry map needs 6 bytes, and `body` has
    // 4. An ID of 200 bytes overruns the 3-byte body. Map length 4 with map type 0 is refused even
    // though no map data follows.
    const std::vector<HeaderCase> kCases = {
        {"shorter than a header", With(ok, [](TgaFile &f) { f.body.clear(); }), nullptr},
        {"colour map type 2", With(ok, [](TgaFile &f) { f.mapType = 2; }), "Not a TGA"},
        {"image type 0 (no image)", With(ok, [](TgaFile &f) { f.type = 0; }),
         "Unknown TGA image type"},
        {"image type 4", With(ok, [](TgaFile &f) { f.type = 4; }), "Unknown TGA image type"},
        {"image type 32 (Huffman)", With(ok, [](TgaFile &f) { f.type = 32; }),
         "Unknown TGA image type"},
        {"width 0", With(ok, [](TgaFile &f) { f.width = 0; }), "bad TGA header"},
        {"height 0", With(ok, [](TgaFile &f) { f.height = 0; }), "bad TGA header"},
        {"interleave bits set", With(ok, [](TgaFile &f) { f.descriptor = 0x40; }),
         "bad TGA header"},
        {"nine attribute bits", With(ok, [](TgaFile &f) { f.descriptor = 9; }), "bad TGA header"},
        {"true colour of 12 bits", With(ok, [](TgaFile &f) { f.bits = 12; }), "bad TGA header"},
        {"true colour of 8 bits", With(ok, [](TgaFile &f) { f.bits = 8; }), "bad TGA header"},
        {"grey of 24 bits", With(ok, [](TgaFile &f) { f.type = 3; }), "bad TGA header"},
        {"grey with a colour map",
         With(ok,
              [](TgaFile &f) {
                  // Comma operators chain the assignments into one statement; each one still takes
                  // effect.
                  f.type = 3, f.bits = 8, f.mapType = 1, f.mapLength = 1, f.mapBits = 24;
              }),
         "bad TGA header"},
        {"colour-mapped without a map", With(ok, [](TgaFile &f) { f.type = 1, f.bits = 8; }),
         "bad TGA header"},
        {"colour-mapped of 24 bits",
         With(ok, [](TgaFile &f) { f.type = 1, f.mapType = 1, f.mapLength = 1, f.mapBits = 24; }),
         "bad TGA header"},
        {"map entries of 8 bits",
         With(ok,
              [](TgaFile &f) {
                  f.type = 1, f.bits = 8, f.mapType = 1, f.mapLength = 1, f.mapBits = 8;
              }),
         "bad TGA header"},
        {"map with no entries",
         With(ok, [](TgaFile &f) { f.type = 1, f.bits = 8, f.mapType = 1, f.mapBits = 24; }),
         "bad TGA header"},
        {"map length without a map", With(ok, [](TgaFile &f) { f.mapLength = 4; }),
         "bad TGA header"},
        {"raw pixels one byte short", With(ok, [](TgaFile &f) { f.body.pop_back(); }),
         "corrupted TGA"},
        {"raw pixels for half the rows", With(ok, [](TgaFile &f) { f.height = 2; }),
         "corrupted TGA"},
        {"colour map past the end",
         With(ok,
              [](TgaFile &f) {
                  f.type = 1, f.bits = 8, f.mapType = 1, f.mapLength = 2, f.mapBits = 24;
                  f.body = {0, 0, 0, 0};
              }),
         "corrupted TGA"},
        {"image ID past the end", With(ok, [](TgaFile &f) { f.idLength = 200; }), "corrupted TGA"},
    };
    for (const HeaderCase &c : kCases) {
        CxImage image;
        std::vector<uint8_t> bytes = c.file.Bytes();
        // 17 bytes is one short of the 18-byte header.
        if (c.text == nullptr)
            bytes.resize(17);
        EXPECT_FALSE(DecodeTgaBytes(image, bytes)) << c.what;
        EXPECT_STREQ(image.GetLastError(), c.text ? c.text : "Not a TGA") << c.what;
    }
    CxImage image;
    // The unchanged file decodes, so each refusal above comes from its own change.
    EXPECT_TRUE(DecodeTgaBytes(image, ok.Bytes())) << image.GetLastError();
}

TEST(TgaDecoder, PixelCapFailsWithTheImageText) {
    TgaFile f;
    f.width = 1000;
    f.height = 1000;
    // 1000 × 1000 is 1,000,000 pixels, one over the cap of 999,999 set below. All 3,000,000 data
    // bytes are present, so only the cap can refuse the file.
    f.body.assign(3000000, 0);
    CxImage image;
    image.SetMaxPixels(999999);
    EXPECT_FALSE(DecodeTgaBytes(image, f.Bytes()));
    EXPECT_STREQ(image.GetLastError(), kCreateNoMemoryText);
}

// A run-length file of 65535 × 65535 pixels in a few bytes is refused before anything
// is allocated for it.
TEST(TgaDecoder, RunLengthBombIsRefusedUpFront) {
    TgaFile f;
    f.type = 10;
    f.width = f.height = 65535;
    // Type 10 is run-length true colour. Each 0xFF packet is a run of 128 pixels, so the eight
    // bytes cover 256 of the 65535 × 65535 = 4,294,836,225 pixels, about 12.9 GB at three bytes
    // each.
    f.body = {0xFF, 1, 2, 3, 0xFF, 1, 2, 3};
    CxImage image;
    EXPECT_FALSE(DecodeTgaBytes(image, f.Bytes()));
    EXPECT_STREQ(image.GetLastError(), "corrupted TGA");
}

// ----- pixels -------------------------------------------------------------------------

// Four pixels stored in file order A B C D, with each origin corner.
TEST(TgaDecoder, EveryOriginCornerPlacesRowsAndColumns) {
    // Three-byte BGR pixels: A = 00 00 AA shows aa0000, B shows 00bb00, C = CC 00 00 shows 0000cc,
    // and D shows dddddd. With the default bottom-left origin, the first stored row, A B, is the
    // bottom row.
    const std::vector<uint8_t> kStored = {0, 0, 0xAA, 0, 0xBB, 0, 0xCC, 0, 0, 0xDD, 0xDD, 0xDD};
    struct Corner {
        uint8_t descriptor;
        std::vector<std::string> shown; // top-left, top-right, bottom-left, bottom-right
    };
    const Corner kCorners[] = {
        {0x00, {"0000cc", "dddddd", "aa0000", "00bb00"}}, // bottom-left (the default)
        {0x10, {"dddddd", "0000cc", "00bb00", "aa0000"}}, // bottom-right
        {0x20, {"aa0000", "00bb00", "0000cc", "dddddd"}}, // top-left
        {0x30, {"00bb00", "aa0000", "dddddd", "0000cc"}}, // top-right
    };
    for (const Corner &c : kCorners) {
        TgaFile f;
        f.width = f.height = 2;
        f.descriptor = c.descriptor;
        f.body = kStored;
        CxImage image;
        ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
        EXPECT_EQ(Pixels(image), c.shown) << "descriptor " << int(c.descriptor);
    }
}

TEST(TgaDecoder, RunLengthPacketsContinueOnTheNextRow) {
    TgaFile f;
    f.type = 11;
    f.bits = 8;
    f.width = 3;
    f.height = 2;
    // 0x20 puts the origin at the top left, so file order is display order. 0x83 is a run packet
    // of 3 + 1 pixels, and 0x01 is a raw packet of 1 + 1 pixels.
    f.descriptor = 0x20;
    // A run of four 0x10 (all of row 0, one pixel of row 1), then two literal pixels.
    f.body = {0x83, 0x10, 0x01, 0x20, 0x30};
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"101010", "101010", "101010", "101010",
                                                       "202020", "303030"}));
}

TEST(TgaDecoder, RunLengthPacketsPastTheImageOrTheDataAreCorrupt) {
    struct Case {
        const char *what;
        std::vector<uint8_t> body;
    };
    // Each body fills a 2 × 2 image of four pixels. 0x84 runs five pixels, and 0x04 holds five raw
    // ones. 0x03 wants four values and has two. After two raw pixels, 0x81 has no value. In the
    // last case, 0x81 9 fills row 0, 0x00 0x00 adds one raw pixel, and the final 0x00 starts a
    // packet with no value.
    const Case kCases[] = {
        {"run of five for four pixels", {0x84, 7, 0, 0, 0, 0, 0}},
        {"raw packet of five for four pixels", {0x04, 1, 2, 3, 4, 5}},
        {"data ends inside a raw packet", {0x03, 1, 2}},
        {"data ends before the run value", {0x01, 1, 2, 0x81}},
        {"data ends after a row", {0x81, 9, 0x00, 0x00, 0x00}},
    };
    for (const Case &c : kCases) {
        TgaFile f;
        f.type = 11;
        f.bits = 8;
        f.width = f.height = 2;
        f.body = c.body;
        CxImage image;
        EXPECT_FALSE(DecodeTgaBytes(image, f.Bytes())) << c.what;
        EXPECT_STREQ(image.GetLastError(), "corrupted TGA") << c.what;
    }
}

TEST(TgaDecoder, FifteenAndSixteenBitPixelsBecomeTwentyFourBits) {
    TgaFile f;
    f.width = 4;
    f.bits = 16;
    f.descriptor = 0x21;                                       // one attribute bit: alpha
    // Low-byte-first words 0x7FFF, 0x801F, 0x83E0 and 0xFC00 hold five bits each of red, green and
    // blue under a top attribute bit, so 31 widens to 0xFF whatever that bit holds.
    f.body = {0xFF, 0x7F, 0x1F, 0x80, 0xE0, 0x83, 0x00, 0xFC}; // white, blue, green, red
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24u);
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"ffffff", "0000ff", "00ff00", "ff0000"}));
    // The attribute bit is set on three of the four pixels, yet no alpha plane results.
    EXPECT_FALSE(image.AlphaIsValid());

    // The same body at 15 bits ignores the top bit, and the colours are unchanged.
    f.bits = 15;
    f.descriptor = 0x20;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"ffffff", "0000ff", "00ff00", "ff0000"}));
    EXPECT_FALSE(image.AlphaIsValid());
}

TEST(TgaDecoder, ThirtyTwoBitPixelsGiveAlphaOnlyWithAttributeBits) {
    TgaFile f;
    f.width = 2;
    f.bits = 32;
    // The bytes are blue, green, red and alpha, so 1 2 3 reads as 030201, and the fourth bytes
    // 0x80 and 0 are the alpha values.
    f.body = {1, 2, 3, 0x80, 4, 5, 6, 0};
    for (uint8_t attributes : {uint8_t{8}, uint8_t{0}}) {
        f.descriptor = attributes;
        CxImage image;
        ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
        EXPECT_EQ(Pixels(image), (std::vector<std::string>{"030201", "060504"}));
        EXPECT_EQ(image.AlphaIsValid(), attributes != 0);
        if (image.AlphaIsValid()) {
            EXPECT_EQ(Alpha(image), (std::vector<uint8_t>{0x80, 0}));
        }
    }
}

// Attribute bits over alpha that is zero throughout: the writer stored no alpha at all.
TEST(TgaDecoder, AlphaThatIsZeroEverywhereIsDropped) {
    struct Case {
        uint8_t bits;
        std::vector<uint8_t> body;
    };
    // Both 32-bit fourth bytes are 0, and the 16-bit grey-alpha pairs (0x40, 0) and (0x80, 0)
    // carry alpha 0, so the declared alpha plane is dropped in each case.
    const Case kCases[] = {{32, {1, 2, 3, 0, 4, 5, 6, 0}}, {16, {0x40, 0x00, 0x80, 0x00}}};
    for (const Case &c : kCases) {
        TgaFile f;
        // Type 3 at 16 bits reads each pixel as a grey byte followed by an alpha byte.
        f.type = c.bits == 16 ? 3 : 2; // 16 bits: grey and alpha
        f.width = 2;
        f.bits = c.bits;
        f.descriptor = 8;
        f.body = c.body;
        CxImage image;
        ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
        EXPECT_FALSE(image.AlphaIsValid()) << int(c.bits);
    }
}

TEST(TgaDecoder, GreyWithAlphaKeepsEightBitsAndAnAlphaPlane) {
    TgaFile f;
    f.type = 3;
    f.bits = 16;
    f.width = 2;
    f.descriptor = 8;
    // The pairs are (grey 0x40, alpha 0xFF) and (grey 0xC0, alpha 0x10).
    f.body = {0x40, 0xFF, 0xC0, 0x10};
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"404040", "c0c0c0"}));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(Alpha(image), (std::vector<uint8_t>{0xFF, 0x10}));
}

// The map starts at entry 5: stored index 5 is its first entry and the index is kept as
// the palette index; an index outside the map shows black.
TEST(TgaDecoder, ColourMapWithAFirstEntryIndex) {
    TgaFile f;
    f.type = 1;
    f.bits = 8;
    f.mapType = 1;
    f.mapFirst = 5;
    f.mapLength = 2;
    f.mapBits = 24;
    f.width = 3;
    // Entries 5 and 6 are BGR 00 00 FF (red) and FF 00 00 (blue), followed by indices 6, 5 and 2.
    // Index 2 falls before the first entry, so it shows black.
    f.body = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 6, 5, 2};
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"0000ff", "ff0000", "000000"}));
    // The stored index 6 stays the palette index, rather than becoming map position 1.
    EXPECT_EQ(image.GetPixelIndex(0, 0), 6);
    EXPECT_FALSE(image.AlphaPaletteIsEnabled());
}

TEST(TgaDecoder, ColourMapEntriesOfEveryWidth) {
    struct Case {
        uint8_t mapBits;
        uint8_t attributes;
        std::vector<uint8_t> entry; // one entry: pure green
        bool alphaPalette;
    };
    // 32-bit entries carry alpha whatever the descriptor says, unless the fourth byte is
    // all opaque or all zero (left unset).
    const Case kCases[] = {
        {15, 0, {0xE0, 0x03}, false},
        {16, 1, {0xE0, 0x83}, false},
        {24, 0, {0x00, 0xFF, 0x00}, false},
        {32, 0, {0x00, 0xFF, 0x00, 0x40}, true},
        {32, 8, {0x00, 0xFF, 0x00, 0x40}, true},
        {32, 8, {0x00, 0xFF, 0x00, 0xFF}, false},
        {32, 8, {0x00, 0xFF, 0x00, 0x00}, false},
    };
    // The 15-bit entry 0x03E0 and the 16-bit entry 0x83E0 both hold green 31, read as 0xFF. The
    // 16-bit entry's top bit, with one attribute bit declared, still gives no alpha palette.
    for (const Case &c : kCases) {
        TgaFile f;
        // Type 9 is run-length colour-mapped.
        f.type = 9; // run-length this time
        f.bits = 8;
        f.mapType = 1;
        f.mapLength = 1;
        f.mapBits = c.mapBits;
        f.descriptor = c.attributes;
        f.body = c.entry;
        // 0x80 0x00 is a run packet of one pixel with index 0, the map's only entry.
        f.body.insert(f.body.end(), {0x80, 0x00});
        CxImage image;
        ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << int(c.mapBits) << image.GetLastError();
        EXPECT_EQ(Pixels(image), std::vector<std::string>{"00ff00"}) << int(c.mapBits);
        EXPECT_EQ(image.AlphaPaletteIsEnabled(), c.alphaPalette) << int(c.mapBits);
        if (c.alphaPalette) {
            EXPECT_EQ(image.GetPaletteColor(0).rgbReserved, 0x40);
        }
    }
}

// Sixteen-bit indices reach beyond a 256-entry table: the picture becomes 24 bits.
TEST(TgaDecoder, SixteenBitIndicesBecomeTwentyFourBits) {
    TgaFile f;
    f.type = 1;
    // Each index takes two bytes, stored low byte first.
    f.bits = 16;
    f.mapType = 1;
    // 300 is already beyond any 8-bit index.
    f.mapFirst = 300;
    f.mapLength = 2;
    f.mapBits = 32;
    f.descriptor = 8;
    f.width = 3;
    // The 32-bit BGRA entries are red with alpha 0x80 at 300 and opaque white at 301. The indices
    // 0x012D and 0x012C are 301 and 300, and 0 lies outside the map.
    f.body = {0x00, 0x00, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, // entries 300, 301
              0x2D, 0x01, 0x2C, 0x01, 0x00, 0x00};            // indices 301, 300, 0
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24u);
    EXPECT_EQ(Pixels(image), (std::vector<std::string>{"ffffff", "ff0000", "000000"}));
    ASSERT_TRUE(image.AlphaIsValid());
    // Index 0, outside the map, comes out black with alpha 0xFF.
    EXPECT_EQ(Alpha(image), (std::vector<uint8_t>{0xFF, 0x80, 0xFF}));
}

// A true-colour file may carry a colour map it does not use; the pixels follow it.
TEST(TgaDecoder, UnusedColourMapIsSkipped) {
    TgaFile f;
    f.mapType = 1;
    f.mapLength = 2;
    f.mapBits = 24;
    // The six map bytes (two 24-bit entries) come first and are passed over; the pixel is BGR 30
    // 20 10.
    f.body = {9, 9, 9, 8, 8, 8, 0x30, 0x20, 0x10};
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(Pixels(image), std::vector<std::string>{"102030"});
}

// The image ID is skipped, and a TGA 2.0 extension area and footer after the pixels
// change nothing.
TEST(TgaDecoder, ImageIdAndFooterAreIgnored) {
    TgaFile f;
    f.idLength = 4;
    f.body = {'n', 'a', 'm', 'e', 0x30, 0x20, 0x10};
    // The zeros follow the 4 ID bytes and the 3 pixel bytes.
    f.body.resize(f.body.size() + 495, 0); // an extension area of zeros
    const char kSignature[] = "TRUEVISION-XFILE.";
    for (int i = 0; i < 8; ++i)
        f.body.push_back(i == 0 ? 7 : 0); // extension offset 7 (not checked), developer 0
    // sizeof includes the terminating NUL, giving 18 signature bytes after the two 4-byte offsets,
    // for a 26-byte footer.
    f.body.insert(f.body.end(), kSignature, kSignature + sizeof kSignature);
    CxImage image;
    ASSERT_TRUE(DecodeTgaBytes(image, f.Bytes())) << image.GetLastError();
    EXPECT_EQ(Pixels(image), std::vector<std::string>{"102030"});
}

// ----- content detection ----------------------------------------------------------------

// Under code 0 every decoder before TGA in the detection order sees the file first, and
// must let it through.
TEST(TgaDecoder, EverySuiteFileIsFoundByContentDetection) {
    SKIP_IF_MISSING(TestDataPath("pillow/tga"));
    std::vector<std::string> files;
    for (const Referenced &r : kReferenced)
        files.push_back(r.file);
    // Adds every .tga file in three suites; files already listed in kReferenced are decoded twice.
    for (const char *dir : {"pillow/tga", "kimageformats/tga", "image-rs/tga"})
        for (const auto &entry : std::filesystem::directory_iterator(TestDataPath(dir)))
            if (entry.path().extension() == ".tga")
                files.push_back(std::filesystem::relative(entry.path(), TestDataPath("")));
    for (const std::string &file : files) {
        // p_8.tga and cross_scan_line_truncated.tga are the two suite files expected to fail.
        if (file.find("p_8.tga") != std::string::npos ||
            file.find("truncated") != std::string::npos)
            continue; // the invalid ones
        std::vector<uint8_t> bytes = ReadBytes(TestDataPath(file));
        CxImage image;
        EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_UNKNOWN))
            << file << ": " << image.GetLastError();
        // The type reports the format found, not the unknown code that was asked for.
        EXPECT_EQ(image.GetType(), uint32_t{CXIMAGE_FORMAT_TGA}) << file;
    }
}

TEST(TgaDecoder, FoundByContentDetectionUnderAWrongCode) {
    SKIP_IF_MISSING(TestDataPath("pillow/tga"));
    const char *kFiles[] = {"sdl_image/sample.tga", "pillow/tga/200x32_p_bl_rle.tga",
                            "pillow/tga/1x1_l_tl_raw.tga", "kimageformats/tga/rgb16.tga",
                            "image-rs/tga/cmap_offset.tga"};
    for (const char *file : kFiles)
        for (uint32_t code : {uint32_t{CXIMAGE_FORMAT_BMP}, uint32_t{CXIMAGE_FORMAT_ICO},
                              uint32_t{CXIMAGE_FORMAT_PCX}, uint32_t{CXIMAGE_FORMAT_JP2}}) {
            std::vector<uint8_t> bytes = ReadBytes(TestDataPath(file));
            CxImage image;
            EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), code))
                << file << " under " << code << ": " << image.GetLastError();
            EXPECT_EQ(image.GetType(), uint32_t{CXIMAGE_FORMAT_TGA}) << file << " under " << code;
            // The empty text shows that once TGA is found, the wrongly named decoder's failure
            // leaves no error text behind.
            EXPECT_STREQ(image.GetLastError(), "");
        }
}

TEST(TgaDecoder, RefusesEveryFileOfOtherFormats) {
    SKIP_IF_MISSING(TestDataPath("pngsuite"));
    std::vector<std::filesystem::path> files = testsupport::FilesNotOfFormat({".tga"});
    // The floor stops the test from passing over an empty or thinned data set.
    ASSERT_GT(files.size(), 500u);
    for (const auto &path : files) {
        std::vector<uint8_t> bytes = ReadBytes(path);
        CxImage image;
        EXPECT_FALSE(DecodeTgaBytes(image, bytes)) << path;
        // Each refusal must carry some text, whichever check triggers it.
        EXPECT_STRNE(image.GetLastError(), "") << path;
    }
}

TEST(TgaDecoder, TextGivesATgaTextUnderTheTgaCode) {
    for (const std::string &text : testsupport::TextSamples()) {
        CxImage image;
        const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
        // The decoder alone and CxImage::Decode under the TGA code must both give "Not a TGA" for
        // every text sample.
        EXPECT_FALSE(imaging::DecodeTga(image, bytes, text.size(), 0)) << text;
        EXPECT_STREQ(image.GetLastError(), "Not a TGA") << text;
        EXPECT_FALSE(image.Decode(bytes, text.size(), CXIMAGE_FORMAT_TGA)) << text;
        EXPECT_STREQ(image.GetLastError(), "Not a TGA") << text;
    }
}

} // namespace
