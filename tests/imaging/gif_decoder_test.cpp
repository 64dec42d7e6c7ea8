// The GIF decoder over the gif-test-suite (frame 0 of every file against its expected
// pixels, files without frames refused), the other suites' GIFs, decompression bombs,
// frame selection and counting, and the texts of failures.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::Compare;
using testsupport::ReadBytes;
using testsupport::TestDataPath;

// Reads the whole file and decodes the chosen frame under the given type code, which defaults to
// GIF.
bool DecodeFile(CxImage &image, const std::filesystem::path &path, uint32_t frame = 0,
                uint32_t type = CXIMAGE_FORMAT_GIF) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    return image.Decode(bytes.data(), bytes.size(), type, frame);
}

// The image as a viewer shows it: like ToQImage, and the transparent index clear too.
QImage Shown(const CxImage &image) {
    // Pixels equal to the transparent index become fully transparent black, so comparisons ignore
    // whatever colour the palette holds at that index.
    QImage out = testsupport::ToQImage(image);
    // A negative index means the image has no transparent colour, and the plain conversion is
    // returned.
    if (image.GetTransIndex() < 0)
        return out;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            if (image.GetPixelIndex(x, y) == image.GetTransIndex())
                out.setPixelColor(static_cast<int>(x), static_cast<int>(y), QColor(0, 0, 0, 0));
    return out;
}

// ----- gif-test-suite ---------------------------------------------------------------------

// The [config] and [frame0] keys of a test's .conf file.
std::map<std::string, std::string> ReadConf(const std::filesystem::path &path) {
    // Keys come out as "section.key", e.g. "width = 2" under [config] becomes "config.width" ->
    // "2"; a later line with the same key replaces the earlier value.
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The name runs from after '[' to before ']'; without a ']' the length is npos - 1, so
            // the rest of the line is taken.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // Strips spaces only, not tabs; an all-space string becomes empty.
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        keys[section + "." + trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return keys;
}

// Uses the frame0.image file when the config names one, otherwise the raw RGBA bytes of
// frame0.pixels; at() throws if neither key is present.
QImage ExpectedFrame(const std::map<std::string, std::string> &conf, int width, int height) {
    auto dir = TestDataPath("gif-test-suite");
    if (conf.count("frame0.image"))
        return QImage(QString::fromStdString((dir / conf.at("frame0.image")).string()));
    std::vector<uint8_t> rgba = ReadBytes(dir / conf.at("frame0.pixels"));
    // A byte count that doesn't match width x height x 4 gives a null image, which the caller's
    // ASSERT_FALSE(isNull) reports.
    if (rgba.size() != static_cast<size_t>(width) * height * 4)
        return QImage();
    QImage image(width, height, QImage::Format_RGBA8888);
    // Copies row by row through scanLine so the data follows QImage's own line layout.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgba.data() + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    return image;
}

// One test name per line of TESTS, blank lines and '#' comments skipped.
std::vector<std::string> SuiteTests() {
    std::vector<std::string> names;
    std::ifstream in(TestDataPath("gif-test-suite/TESTS"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    return names;
}

// The suite shows several images without a delay between them as one frame; here each
// image is a frame, so frame 0 of these holds the first image only.
const std::vector<std::string> kCombinedFrames = {"images-combine",
                                                  "images-overlap",
                                                  "high-color",
                                                  "dispose-restore-previous",
                                                  "animation-multi-image",
                                                  "animation-multi-image-explicit-zero-delay"};
// giflib refuses an LZW minimum code size above 8, which this file uses (11).
const std::string kRefusedByGiflib = "max-codes";

TEST(GifDecoder, TestSuiteFrameZero) {
    SKIP_IF_MISSING(TestDataPath("gif-test-suite/TESTS"));
    std::vector<std::string> names = SuiteTests();
    // At least 80 names guards against reading a cut-short or empty list.
    ASSERT_GE(names.size(), 80u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        auto conf = ReadConf(TestDataPath("gif-test-suite/" + name + ".conf"));
        CxImage image;
        // operator[] inserts an empty value when the key is absent, so a config without an input
        // yields an empty file name.
        bool decoded = DecodeFile(image, TestDataPath("gif-test-suite/" + conf["config.input"]));
        if (name == kRefusedByGiflib) {
            EXPECT_FALSE(decoded);
            EXPECT_STREQ(image.GetLastError(), "Failed to read from given file");
            continue;
        }
        // No frames key means the file has no frames, and decoding must fail with a non-empty
        // text.
        if (conf["config.frames"].empty()) {
            EXPECT_FALSE(decoded);
            EXPECT_STRNE(image.GetLastError(), "");
            continue;
        }
        ASSERT_TRUE(decoded) << image.GetLastError();
        // stoi throws if the width or height key is absent or not numeric.
        int width = std::stoi(conf["config.width"]);
        int height = std::stoi(conf["config.height"]);
        EXPECT_EQ(image.GetWidth(), static_cast<uint32_t>(width));
        EXPECT_EQ(image.GetHeight(), static_cast<uint32_t>(height));
        // For these the size is still checked, but not the pixels.
        if (std::find(kCombinedFrames.begin(), kCombinedFrames.end(), name) !=
            kCombinedFrames.end()) {
            continue;
        }
        QImage expected = ExpectedFrame(conf, width, height);
        ASSERT_FALSE(expected.isNull());
        auto d = Compare(Shown(image), expected);
        EXPECT_TRUE(d.sameSize);
        EXPECT_EQ(d.differentPixels, 0u);
        // Frames are listed comma-separated, so "0,1,2" counts 2 commas + 1 = 3.
        size_t frames =
            std::count(conf["config.frames"].begin(), conf["config.frames"].end(), ',') + 1;
        // Only animation and dispose tests check the frame count.
        if (name.find("animation") != std::string::npos ||
            name.find("dispose") != std::string::npos) {
            EXPECT_EQ(image.GetNumFrames(), frames);
        }
    }
}

// The depth is rounded up to 1, 4 or 8 bits: tables of 2 bits give 4 and of 5 bits give 8.
TEST(GifDecoder, DepthFollowsTheColourTable) {
    SKIP_IF_MISSING(TestDataPath("gif-test-suite/depth1.gif"));
    struct Case {
        const char *file;
        uint32_t bpp;
    };
    for (Case c : {Case{"depth1.gif", 1}, Case{"depth2.gif", 4}, Case{"depth4.gif", 4},
                   Case{"depth5.gif", 8}, Case{"depth8.gif", 8}}) {
        CxImage image;
        ASSERT_TRUE(DecodeFile(image, TestDataPath(std::string("gif-test-suite/") + c.file)));
        EXPECT_EQ(image.GetBpp(), c.bpp) << c.file;
    }
}

// An enabled transparent index is kept as is; a disabled one or one the test calls invalid gives
// -1.
TEST(GifDecoder, TransparentIndexFromTheControlBlock) {
    SKIP_IF_MISSING(TestDataPath("gif-test-suite/transparent.gif"));
    struct Case {
        const char *file;
        int32_t index;
    };
    for (Case c : {Case{"transparent.gif", 2}, Case{"disabled-transparent.gif", -1},
                   Case{"invalid-transparent.gif", -1}}) {
        CxImage image;
        ASSERT_TRUE(DecodeFile(image, TestDataPath(std::string("gif-test-suite/") + c.file)));
        EXPECT_EQ(image.GetTransIndex(), c.index) << c.file;
    }
}

// ----- frames -------------------------------------------------------------------------

TEST(GifDecoder, FramesAreCountedAndSelected) {
    // The file has four 2x2 frames; each is decoded by its number and compared with 16 bytes of
    // RGBA (2 x 2 x 4).
    SKIP_IF_MISSING(TestDataPath("gif-test-suite/animation.gif"));
    auto path = TestDataPath("gif-test-suite/animation.gif");
    auto dir = TestDataPath("gif-test-suite");
    for (uint32_t frame = 0; frame < 4; ++frame) {
        CxImage image;
        ASSERT_TRUE(DecodeFile(image, path, frame)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 4u);
        auto conf = ReadConf(dir / "animation.conf");
        std::string key = "frame" + std::to_string(frame) + ".pixels";
        std::vector<uint8_t> rgba = ReadBytes(dir / conf[key]);
        QImage expected(2, 2, QImage::Format_RGBA8888);
        std::memcpy(expected.bits(), rgba.data(), 16);
        EXPECT_EQ(Compare(Shown(image), expected).differentPixels, 0u) << "frame " << frame;
    }
    // Frame 4 is one past the last and fails with the text for no image descriptor.
    CxImage beyond;
    EXPECT_FALSE(DecodeFile(beyond, path, 4));
    EXPECT_STREQ(beyond.GetLastError(), "No Image Descriptor detected");
}

// ----- other suites -----------------------------------------------------------------------

class GifReferenceTest : public ::testing::TestWithParam<const char *> {};

// Each file is compared with a PNG of the same name plus ".png" in the reference folder.
TEST_P(GifReferenceTest, FirstFrameMatchesReference) {
    std::string file = GetParam();
    SKIP_IF_MISSING(TestDataPath("image-rs/gif/" + file));
    CxImage image;
    ASSERT_TRUE(DecodeFile(image, TestDataPath("image-rs/gif/" + file))) << image.GetLastError();
    QImage reference(
        QString::fromStdString(TestDataPath("image-rs/gif-reference/" + file + ".png").string()));
    auto d = Compare(Shown(image), reference);
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differentPixels, 0u);
}

INSTANTIATE_TEST_SUITE_P(ImageRs, GifReferenceTest,
                         ::testing::Values("alpha_gif_a.gif", "any-disposal.gif",
                                           "border_touching_layers.gif", "interlaced.gif",
                                           "issue_1455_undersized.gif", "mixed-disposal.gif",
                                           "sample_1.gif"));

class GifDecodesTest : public ::testing::TestWithParam<const char *> {};

// These files only need to decode and report GIF as their type.
TEST_P(GifDecodesTest, Decodes) {
    SKIP_IF_MISSING(TestDataPath(GetParam()));
    CxImage image;
    ASSERT_TRUE(DecodeFile(image, TestDataPath(GetParam()))) << image.GetLastError();
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_GIF));
}

INSTANTIATE_TEST_SUITE_P(
    Suites, GifDecodesTest,
    ::testing::Values("pillow/gif/background_outside_palette.gif", "pillow/gif/chi.gif",
                      "pillow/gif/comment_after_only_frame.gif", "pillow/gif/dispose_bgnd.gif",
                      "pillow/gif/dispose_none.gif", "pillow/gif/dispose_prev.gif",
                      "pillow/gif/first_frame_transparency.gif", "pillow/gif/hopper.gif",
                      "pillow/gif/hopper_zero_comment_subblocks.gif", "pillow/gif/iss634.gif",
                      "pillow/gif/missing_background.gif", "pillow/gif/no_palette.gif",
                      "pillow/gif/no_palette_with_background.gif", "pillow/gif/test.colors.gif",
                      "pillow/gif/test_extents.gif", "pillow/gif/text_mono.gif",
                      "pillow/gif/transparent.gif", "image-rs/gif/issue_1455_oversized.gif",
                      "image-rs/gif/large-gif-anim-combine.gif",
                      "image-rs/gif/large-gif-anim-full-frame-replace.gif", "image-rs/gif/oob.gif",
                      "sdl_image/palette.gif", "libgdiplus/test.gif"));

// Under a cap of 1 << 20 = 1048576 pixels a bomb must fail with a text, or decode to no more
// pixels than the cap; a skip inside the loop ends the whole test.
TEST(GifDecoder, DecompressionBombsFailFast) {
    for (const char *file :
         {"pillow/gif/decompression_bomb.gif", "pillow/gif/decompression_bomb_extents.gif"}) {
        SKIP_IF_MISSING(TestDataPath(file));
        CxImage image;
        image.SetMaxPixels(1u << 20);
        if (!DecodeFile(image, TestDataPath(file))) {
            EXPECT_STRNE(image.GetLastError(), "");
        } else {
            EXPECT_LE(uint64_t{image.GetWidth()} * image.GetHeight(), 1u << 20);
        }
    }
    // Decoded with the default cap, this file must fail with the out-of-memory text.
    SKIP_IF_MISSING(TestDataPath("gif-test-suite/max-size.gif"));
    CxImage image;
    EXPECT_FALSE(DecodeFile(image, TestDataPath("gif-test-suite/max-size.gif")));
    EXPECT_STREQ(image.GetLastError(), kCreateNoMemoryText);
}

// ----- texts and detection ----------------------------------------------------------------

TEST(GifDecoder, TextsOfFailures) {
    std::string text = "This is a text file, not an image.\n";
    std::vector<uint8_t> notGif(text.begin(), text.end());
    // Signature and only two bytes of the screen descriptor, which needs seven.
    std::vector<uint8_t> headerOnly = {'G', 'I', 'F', '8', '9', 'a', 4, 0};
    // A 1x1 file cut inside its image descriptor, before the flags byte.
    std::vector<uint8_t> cut = {'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0, 0,
                                0,   0,   255, 255, 255, 0x2C, 0, 0, 0, 0, 1,    0, 1, 0};
    struct Case {
        const std::vector<uint8_t> *bytes;
        const char *text;
    };
    // Calls the decoder directly, so each text comes from the GIF decoder itself and not from type
    // detection.
    for (Case c : {Case{&notGif, "Data is not in GIF format"},
                   Case{&headerOnly, "No screen descriptor detected"},
                   Case{&cut, "Failed to read from given file"}}) {
        CxImage image;
        EXPECT_FALSE(imaging::DecodeGif(image, c.bytes->data(), c.bytes->size(), 0));
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
}

// Rows that the data never reaches (the file ends early) are left transparent.
TEST(GifDecoder, DataEndingEarlyLeavesTheRestTransparent) {
    // 1x2 image, indices 1 and 1: codes clear, 1, 1, end at 3 bits, in two sub-blocks
    // (0x4C, then 0x0A); the file stops after the first, which holds the first row.
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 2, 0, 0x81, 0,   0,
                                 0,   0,   0,   255, 255, 255, 0, 0, 0, 0, 0,    0,   0x2C,
                                 0,   0,   0,   0,   1,   0,   2, 0, 0, 2, 1,    0x4C};
    CxImage image;
    ASSERT_TRUE(imaging::DecodeGif(image, file.data(), file.size(), 0)) << image.GetLastError();
    // The cut file still decodes, with an alpha channel marking where data ended: row 0 opaque and
    // showing index 1 as white, row 1 fully transparent.
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 255);
    EXPECT_EQ(image.AlphaGetRow(0)[0], 255);
    EXPECT_EQ(image.AlphaGetRow(1)[0], 0);
    // The whole file decodes both rows opaque.
    file.insert(file.end(), {1, 0x0A, 0, 0x3B});
    CxImage whole;
    ASSERT_TRUE(imaging::DecodeGif(whole, file.data(), file.size(), 0));
    // With every row decoded there is no alpha channel, and row 1 holds index 1.
    EXPECT_FALSE(whole.AlphaIsValid());
    EXPECT_EQ(whole.GetPixelIndex(0, 1), 1);
}

TEST(GifDecoder, FoundByContentUnderAnyCode) {
    SKIP_IF_MISSING(TestDataPath("gif-test-suite/four-colors.gif"));
    auto bytes = ReadBytes(TestDataPath("gif-test-suite/four-colors.gif"));
    // Unknown, BMP and TIF codes all decode the GIF bytes, and the type reported is GIF.
    for (uint32_t type : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_BMP},
                          uint32_t{CXIMAGE_FORMAT_TIF}}) {
        CxImage image;
        EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), type)) << type;
        EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_GIF));
    }
    std::string text = "plain words\n";
    CxImage image;
    // Text that isn't a GIF fails with the format text even when GIF is named.
    EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t *>(text.data()), text.size(),
                              CXIMAGE_FORMAT_GIF));
    EXPECT_STREQ(image.GetLastError(), "Data is not in GIF format");
}

} // namespace
