// JPEG 2000 decoding (JP2 files and raw code streams) through the JPEG 2000 family
// decoder: the ISO conformance code streams against their per-component references within
// the errors the conformance tables allow, JP2 files against reference pictures, the
// suites' damaged files, the component and size checks made before decoding, and the
// resolution box.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "jasper_family_test_support.h"

namespace {

using jaspertest::DecodeBytes;
using jaspertest::kLoadText;
using testsupport::ReadBytes;
using testsupport::TestDataPath;

uint32_t BigEndian(const std::vector<uint8_t> &b, size_t pos, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b.at(pos + i);
    return v;
}

// What the code stream's SIZ marker says about the reference grid and one component.
struct ComponentGeometry {
    uint32_t x0, y0;    // image offset on the reference grid
    uint32_t dx, dy;    // subsampling
    uint32_t precision; // bits
};

ComponentGeometry ReadGeometry(const std::vector<uint8_t> &stream, uint32_t component) {
    // FF4F FF51 Lsiz Rsiz Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz XTOsiz YTOsiz Csiz {Ssiz XR YR}
    const size_t components = 4 + 2 + 2 + 8 * 4 + 2;
    const size_t entry = components + 3 * component;
    return ComponentGeometry{BigEndian(stream, 4 + 2 + 2 + 8, 4),
                             BigEndian(stream, 4 + 2 + 2 + 12, 4), stream.at(entry + 1),
                             stream.at(entry + 2), (stream.at(entry) & 0x7Fu) + 1};
}

// A PGX reference: samples made unsigned (signed ones offset by half the range).
struct Reference {
    uint32_t width = 0, height = 0, depth = 0;
    std::vector<int64_t> samples;
};

bool ReadPgxReference(const std::vector<uint8_t> &file, Reference &ref) {
    std::string text(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    size_t end = text.find('\n');
    if (end == std::string::npos)
        return false;
    std::string header = text.substr(0, end);
    bool isSigned = header.find('-') != std::string::npos;
    for (char &c : header)
        if (c == '+' || c == '-')
            c = ' ';
    char order[3] = {};
    if (std::sscanf(header.c_str(), "PG %2s %u %u %u", order, &ref.depth, &ref.width,
                    &ref.height) != 4 ||
        std::string(order) != "ML")
        return false;
    const int bytes = ref.depth <= 8 ? 1 : ref.depth <= 16 ? 2 : 4;
    size_t pos = end + 1;
    if (file.size() - pos < size_t{ref.width} * ref.height * bytes)
        return false;
    for (size_t i = 0; i < size_t{ref.width} * ref.height; ++i, pos += bytes) {
        int64_t v = BigEndian(file, pos, bytes);
        if (isSigned && (v >> (8 * bytes - 1)))
            v -= int64_t{1} << (8 * bytes);
        ref.samples.push_back(isSigned ? v + (int64_t{1} << (ref.depth - 1)) : v);
    }
    return true;
}

// Channel `channel` (0 red or grey, 1 green, 2 blue, 3 alpha) of pixel (x, y).
int Channel(const CxImage &image, uint32_t channels, uint32_t channel, uint32_t x, uint32_t y) {
    if (channels == 2 && channel == 1)
        channel = 3;
    if (channel == 3)
        return image.AlphaGetRow(y)[x];
    RGBQUAD c = image.GetPixelColor(x, y);
    return channel == 0 ? c.rgbRed : channel == 1 ? c.rgbGreen : c.rgbBlue;
}

struct ConformanceCase {
    const char *stream;
    std::vector<int> peaks; // allowed peak error per component, in its own precision
};

class Conformance : public testing::TestWithParam<ConformanceCase> {};

// Every reference sample is compared with the pixel at its place on the reference grid,
// both scaled to 8 bits; the allowed error is the conformance peak scaled the same way,
// plus one step for rounding where it is not zero.
TEST_P(Conformance, ComponentsMatchReferences) {
    const ConformanceCase &c = GetParam();
    const std::string name = std::string(c.stream).substr(0, 5);
    JASPER_DECODE_SUITE_FILE(image, "openjpeg-data/j2k/" + std::string(c.stream),
                             CXIMAGE_FORMAT_JPC);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    const std::vector<uint8_t> stream = ReadBytes(image_path);
    const uint32_t channels = static_cast<uint32_t>(c.peaks.size());
    EXPECT_EQ(image->GetBpp(), channels <= 2 ? 8u : 24u);
    EXPECT_EQ(image->AlphaIsValid(), channels == 2 || channels == 4);
    for (uint32_t k = 0; k < channels; ++k) {
        SCOPED_TRACE("component " + std::to_string(k));
        Reference ref;
        ASSERT_TRUE(
            ReadPgxReference(ReadBytes(TestDataPath("openjpeg-data/j2k-reference-pgx/c1" + name +
                                                    "_" + std::to_string(k) + ".pgx")),
                             ref));
        const ComponentGeometry g = ReadGeometry(stream, k);
        ASSERT_EQ(ref.depth, g.precision);
        const int64_t maxValue = (int64_t{1} << g.precision) - 1;
        const int tolerance =
            c.peaks[k] == 0 ? 0 : static_cast<int>(std::ceil(c.peaks[k] * 255.0 / maxValue)) + 1;
        const uint32_t cx0 = (g.x0 + g.dx - 1) / g.dx, cy0 = (g.y0 + g.dy - 1) / g.dy;
        int worst = 0;
        for (uint32_t j = 0; j < ref.height; ++j) {
            for (uint32_t i = 0; i < ref.width; ++i) {
                const uint32_t x = (cx0 + i) * g.dx - g.x0, y = (cy0 + j) * g.dy - g.y0;
                ASSERT_LT(x, image->GetWidth());
                ASSERT_LT(y, image->GetHeight());
                const int64_t v = ref.samples[size_t{j} * ref.width + i];
                const int expected = static_cast<int>((v * 255 + maxValue / 2) / maxValue);
                worst = std::max(worst, std::abs(Channel(*image, channels, k, x, y) - expected));
            }
        }
        EXPECT_LE(worst, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OpenJpegData, Conformance,
    testing::Values(ConformanceCase{"p0_01.j2k", {0}}, ConformanceCase{"p0_02.j2k", {0}},
                    ConformanceCase{"p0_03.j2k", {0}},
                    ConformanceCase{"p0_06.j2k", {635, 403, 378, 0}},
                    ConformanceCase{"p0_09.j2k", {0}}, ConformanceCase{"p0_10.j2k", {0, 0, 0}},
                    ConformanceCase{"p0_11.j2k", {0}}, ConformanceCase{"p0_12.j2k", {0}},
                    ConformanceCase{"p0_14.j2k", {0, 0, 0}}, ConformanceCase{"p0_16.j2k", {0}},
                    ConformanceCase{"p1_01.j2k", {0}}, ConformanceCase{"p1_04.j2k", {624}},
                    ConformanceCase{"p1_06.j2k", {2, 2, 2}}, ConformanceCase{"p1_07.j2k", {0, 0}}));

TEST(Jp2Decoder, MoreThanFourComponentsAreRefused) {
    // p0_13 has 257 components.
    JASPER_DECODE_SUITE_FILE(image, "openjpeg-data/j2k/p0_13.j2k", CXIMAGE_FORMAT_JPC);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), jaspertest::kTooManyComponentsText);
}

TEST(Jp2Decoder, ManyTilesOfManyComponentsAreRefusedBeforeOpenJpegReadsThem) {
    // 1 x 62976 pixels in 1 x 1 tiles of 257 components: OpenJPEG would set up coding
    // parameters for each tile and component (gigabytes) while reading the header.
    const auto path = testsupport::SourcePath(
        "fuzz/corpus/jasper_family_fuzz/j2k-oom-62976-tiles-of-257-components.j2k");
    auto image = DecodeBytes(ReadBytes(path), CXIMAGE_FORMAT_JPC);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), jaspertest::kTooManyComponentsText);

    // The same check inside a JP2 file: the code stream box of p0_13 (257 components).
    const auto p013 = TestDataPath("openjpeg-data/j2k/p0_13.j2k");
    const auto jp2 = TestDataPath("pillow/jpeg2000/00r0_gray_l.jp2");
    SKIP_IF_MISSING(p013);
    SKIP_IF_MISSING(jp2);
    std::vector<uint8_t> file = ReadBytes(jp2);
    const std::vector<uint8_t> stream = ReadBytes(p013);
    size_t pos = 0;
    while (std::memcmp(file.data() + pos + 4, "jp2c", 4) != 0)
        pos += BigEndian(file, pos, 4);
    file.resize(pos);
    const uint32_t length = static_cast<uint32_t>(stream.size() + 8);
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<uint8_t>(length >> (24 - 8 * i)));
    file.insert(file.end(), {'j', 'p', '2', 'c'});
    file.insert(file.end(), stream.begin(), stream.end());
    auto wrapped = DecodeBytes(file, CXIMAGE_FORMAT_JP2);
    EXPECT_FALSE(wrapped->IsValid());
    EXPECT_STREQ(wrapped->GetLastError(), jaspertest::kTooManyComponentsText);
}

TEST(Jp2Decoder, DeclaredSizeBeyondThePixelCapIsRefusedBeforeDecoding) {
    const auto path = TestDataPath("openjpeg-data/j2k/p1_04.j2k"); // 1024 x 1024
    SKIP_IF_MISSING(path);
    auto image = DecodeBytes(ReadBytes(path), CXIMAGE_FORMAT_JPC, 1024 * 1024 - 1);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), kCreateNoMemoryText);
}

TEST(Jp2Decoder, TruncatedCodeStreamFails) {
    const auto path = TestDataPath("openjpeg-data/j2k/p0_01.j2k");
    SKIP_IF_MISSING(path);
    std::vector<uint8_t> bytes = ReadBytes(path);
    for (size_t keep : {size_t{6}, size_t{60}, bytes.size() / 2}) {
        auto image = DecodeBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep),
                                 CXIMAGE_FORMAT_JPC);
        EXPECT_FALSE(image->IsValid()) << keep << " bytes";
        EXPECT_STREQ(image->GetLastError(), kLoadText) << keep << " bytes";
    }
}

struct PictureCase {
    const char *file;
    const char *reference; // read by Qt; null: compare with nothing but size and depth
    uint32_t width, height, bpp;
    bool alpha;
    int tolerance;
};

class Jp2Pictures : public testing::TestWithParam<PictureCase> {};

TEST_P(Jp2Pictures, Decode) {
    const PictureCase &c = GetParam();
    JASPER_DECODE_SUITE_FILE(image, c.file, CXIMAGE_FORMAT_JP2);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
    EXPECT_EQ(image->GetBpp(), c.bpp);
    EXPECT_EQ(image->AlphaIsValid(), c.alpha);
    if (c.reference != nullptr) {
        QImage reference(QString::fromStdString(TestDataPath(c.reference).string()));
        jaspertest::ExpectMatches(*image, reference, c.tolerance, c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Suites, Jp2Pictures,
    testing::Values(
        PictureCase{"kimageformats/jp2/testcard_gray.jp2", "kimageformats/jp2/testcard_gray.png",
                    256, 256, 8, false, 0},
        PictureCase{"kimageformats/jp2/testcard_gray16.jp2",
                    "kimageformats/jp2/testcard_gray16.png", 256, 256, 8, false, 1},
        PictureCase{"kimageformats/jp2/testcard_rgb.jp2", "kimageformats/jp2/testcard_rgb.png", 256,
                    256, 24, false, 0},
        PictureCase{"kimageformats/jp2/testcard_rgba.jp2", "kimageformats/jp2/testcard_rgba.png",
                    256, 256, 24, true, 0},
        PictureCase{"kimageformats/jp2/testcard_rgba.j2k", "kimageformats/jp2/testcard_rgba.png",
                    256, 256, 24, true, 0},
        // A reproducer of another decoder's overflow: subsampled by 13, which is legal.
        PictureCase{"pillow/jpeg2000/00r0_gray_l.jp2", nullptr, 76, 13, 8, false, 0},
        PictureCase{"pillow/jpeg2000/16bit.cropped.j2k", nullptr, 64, 64, 8, false, 0},
        PictureCase{"pillow/jpeg2000/16bit.cropped.jp2", nullptr, 64, 64, 8, false, 0},
        PictureCase{"pillow/jpeg2000/9bit.j2k", nullptr, 128, 128, 8, false, 0},
        PictureCase{"pillow/jpeg2000/comment.jp2", nullptr, 1, 1, 8, false, 0},
        PictureCase{"pillow/jpeg2000/issue_6194.j2k", nullptr, 8, 8, 8, false, 0},
        PictureCase{"pillow/jpeg2000/rgb_trns_ycbc.j2k", nullptr, 64, 64, 24, true, 0},
        PictureCase{"pillow/jpeg2000/rgb_trns_ycbc.jp2", nullptr, 64, 64, 24, true, 0},
        PictureCase{"pillow/jpeg2000/test-card-lossless.jp2", nullptr, 640, 480, 24, false, 0},
        PictureCase{"pillow/jpeg2000/test-card-lossy-tiled.jp2", nullptr, 640, 480, 24, false, 0}));

// The conformance JP2 files against their TIFF references (peak error 4 allowed). Qt has
// no TIFF reader here, so the references go through the imaging layer's own TIFF decoder;
// the comparison is skipped while that cannot read them.
class Jp2TiffReferences : public testing::TestWithParam<int> {};

TEST_P(Jp2TiffReferences, MatchWithinPeakFour) {
    const std::string n = std::to_string(GetParam());
    JASPER_DECODE_SUITE_FILE(image, "openjpeg-data/jp2/file" + n + ".jp2", CXIMAGE_FORMAT_JP2);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    const auto referencePath = TestDataPath("openjpeg-data/jp2-reference-tif/jp2_" + n + ".tif");
    auto reference = DecodeBytes(ReadBytes(referencePath), CXIMAGE_FORMAT_TIF);
    if (!reference->IsValid())
        GTEST_SKIP() << "reference not readable: " << reference->GetLastError();
    if (GetParam() != 8) {
        jaspertest::ExpectMatches(*image, testsupport::ToQImage(*reference), 4, "file" + n);
        return;
    }
    // file8 carries an ICC profile whose tone curve the reference applied and this decoder
    // does not: the two must still agree up to one curve, every grey level of ours meeting
    // reference values no further apart than the allowed error on either side.
    ASSERT_EQ(image->GetWidth(), reference->GetWidth());
    ASSERT_EQ(image->GetHeight(), reference->GetHeight());
    int low[256], high[256];
    std::fill(std::begin(low), std::end(low), 255);
    std::fill(std::begin(high), std::end(high), 0);
    for (uint32_t y = 0; y < image->GetHeight(); ++y)
        for (uint32_t x = 0; x < image->GetWidth(); ++x) {
            const int ours = image->GetPixelColor(x, y).rgbRed;
            const int theirs = reference->GetPixelColor(x, y).rgbGreen;
            low[ours] = std::min(low[ours], theirs);
            high[ours] = std::max(high[ours], theirs);
        }
    for (int v = 0; v < 256; ++v)
        if (high[v] >= low[v]) {
            EXPECT_LE(high[v] - low[v], 2 * 4) << "grey level " << v;
        }
}

INSTANTIATE_TEST_SUITE_P(OpenJpegData, Jp2TiffReferences, testing::Values(1, 4, 8, 9));

struct InvalidCase {
    const char *file;
    const char *text;
};

class Jp2Invalid : public testing::TestWithParam<InvalidCase> {};

// The crash reproducers promise one depth in the JP2 header and give others in the code
// stream, or subsample a component beyond the size of the whole image; the others are
// cut short, have boxes that overrun their parents, or declare five components.
TEST_P(Jp2Invalid, FailsWithText) {
    JASPER_DECODE_SUITE_FILE(image, std::string("pillow/jpeg2000/") + GetParam().file,
                             CXIMAGE_FORMAT_JP2);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Pillow, Jp2Invalid,
    testing::Values(InvalidCase{"crash-4fb027452e6988530aa5dabee76eecacb3b79f8a.j2k", kLoadText},
                    InvalidCase{"crash-7d4c83eb92150fb8f1653a697703ae06ae7c4998.j2k", kLoadText},
                    InvalidCase{"crash-ccca68ff40171fdae983d924e127a721cab2bd50.j2k", kLoadText},
                    InvalidCase{"crash-d2c93af851d3ab9a19e34503626368b2ecde9c03.j2k", kLoadText},
                    InvalidCase{"unbound_variable.jp2", kLoadText},
                    InvalidCase{"not_enough_data.jp2", kLoadText},
                    InvalidCase{"invalid_header_length.jp2", kLoadText},
                    InvalidCase{"zero_height.j2k", kLoadText},
                    InvalidCase{"unknown_mode.j2k", jaspertest::kTooManyComponentsText},
                    InvalidCase{"00r1_graya_la.jp2", kLoadText}));

// The file with its JP2 header box grown by `box` (a whole box, header included).
std::vector<uint8_t> WithBoxInHeader(const std::vector<uint8_t> &file,
                                     const std::vector<uint8_t> &box) {
    size_t pos = 0;
    while (pos + 8 <= file.size()) {
        const uint32_t length = BigEndian(file, pos, 4);
        if (std::memcmp(file.data() + pos + 4, "jp2h", 4) == 0) {
            std::vector<uint8_t> out(file.begin(), file.begin() + pos + length);
            const uint32_t grown = length + static_cast<uint32_t>(box.size());
            for (int i = 0; i < 4; ++i)
                out[pos + i] = static_cast<uint8_t>(grown >> (24 - 8 * i));
            out.insert(out.end(), box.begin(), box.end());
            out.insert(out.end(), file.begin() + pos + length, file.end());
            return out;
        }
        pos += length;
    }
    return {};
}

TEST(Jp2Decoder, ResolutionBoxGivesDotsPerInch) {
    const auto path = TestDataPath("pillow/jpeg2000/00r0_gray_l.jp2");
    SKIP_IF_MISSING(path);
    const std::vector<uint8_t> plain = ReadBytes(path);
    auto withoutBox = DecodeBytes(plain, CXIMAGE_FORMAT_JP2);
    ASSERT_TRUE(withoutBox->IsValid()) << withoutBox->GetLastError();
    EXPECT_EQ(withoutBox->GetXDPI(), kDefaultDpi);
    EXPECT_EQ(withoutBox->GetYDPI(), kDefaultDpi);

    // "res " holding "resd": vertical 1181 / 1 x 10^1 = 11810 per metre (300 dpi),
    // horizontal 5906 / 1 x 10^0 per metre (150 dpi).
    const std::vector<uint8_t> res = {0,    0,    0,    26,   'r',  'e',  's', ' ',  0,
                                      0,    0,    18,   'r',  'e',  's',  'd', 0x04, 0x9D,
                                      0x00, 0x01, 0x17, 0x12, 0x00, 0x01, 1,   0};
    auto withBox = DecodeBytes(WithBoxInHeader(plain, res), CXIMAGE_FORMAT_JP2);
    ASSERT_TRUE(withBox->IsValid()) << withBox->GetLastError();
    EXPECT_EQ(withBox->GetXDPI(), 150);
    EXPECT_EQ(withBox->GetYDPI(), 300);
}

TEST(Jp2Decoder, CaptureResolutionOfSuiteFile) {
    // resc: 2834 grid points per metre both ways.
    JASPER_DECODE_SUITE_FILE(image, "pillow/jpeg2000/test-card-lossless.jp2", CXIMAGE_FORMAT_JP2);
    ASSERT_TRUE(image->IsValid()) << image->GetLastError();
    EXPECT_EQ(image->GetXDPI(), 72);
    EXPECT_EQ(image->GetYDPI(), 72);
}

TEST(Jp2Decoder, BoxRunningPastTheHeaderBoxFails) {
    const auto path = TestDataPath("pillow/jpeg2000/00r0_gray_l.jp2");
    SKIP_IF_MISSING(path);
    // A "res " box that claims 40 bytes but is given 8.
    const std::vector<uint8_t> res = {0, 0, 0, 40, 'r', 'e', 's', ' '};
    auto image = DecodeBytes(WithBoxInHeader(ReadBytes(path), res), CXIMAGE_FORMAT_JP2);
    EXPECT_FALSE(image->IsValid());
    EXPECT_STREQ(image->GetLastError(), kLoadText);
}

} // namespace
