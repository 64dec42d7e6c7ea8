// Tests of the Windows metafile decoder: every WMF and EMF of the third-party suites
// renders at a plausible size and is not blank; small metafiles built here pin down
// mapping modes, fills, polygons, bitmaps, clipping, the state stack and the object table
// exactly; damaged, empty and foreign files fail with the decoder's texts.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TestDataPath;

// Text needs Qt's font database, and that needs an application object.
class QtApplicationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QGuiApplication(argc_, argv_);
    }
    void TearDown() override { delete app_; }

  private:
    int argc_ = 1;
    char name_[16] = "metafile_test";
    char *argv_[2] = {name_, nullptr};
    QGuiApplication *app_ = nullptr;
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// ----- building metafiles --------------------------------------------------------------

void Put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t> &out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Set32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return r | (uint32_t{g} << 8) | (uint32_t{b} << 16);
}

// A WMF of 16-bit parameter words, in the file's (reversed) order.
class WmfBuilder {
  public:
    WmfBuilder &Record(uint16_t function, std::vector<uint16_t> words) {
        Put32(records_, static_cast<uint32_t>(3 + words.size()));
        Put16(records_, function);
        for (uint16_t w : words)
            Put16(records_, w);
        return *this;
    }
    // Plain WMF, or placeable with the box (left, top, right, bottom) and units per inch.
    std::vector<uint8_t> Build(uint16_t objects, bool placeable = false, int16_t left = 0,
                               int16_t top = 0, int16_t right = 0, int16_t bottom = 0,
                               uint16_t inch = 0) const {
        std::vector<uint8_t> out;
        if (placeable) {
            Put32(out, 0x9AC6CDD7);
            Put16(out, 0);
            for (int16_t v : {left, top, right, bottom})
                Put16(out, static_cast<uint16_t>(v));
            Put16(out, inch);
            Put32(out, 0);
            Put16(out, 0); // checksum, not checked by readers
        }
        std::vector<uint8_t> body = records_;
        Put32(body, 3); // end record
        Put16(body, 0);
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x0300);
        Put32(out, static_cast<uint32_t>((18 + body.size()) / 2));
        Put16(out, objects);
        Put32(out, 0);
        Put16(out, 0);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

  private:
    std::vector<uint8_t> records_;
};

uint16_t W(int v) {
    return static_cast<uint16_t>(static_cast<int16_t>(v));
}

// An EMF on a 96-dpi reference device (960 pixels on 254 mm) whose frame makes a picture
// of `width` x `height` pixels.
class EmfBuilder {
  public:
    EmfBuilder &Record(uint32_t type, std::vector<uint32_t> values) {
        Put32(records_, type);
        Put32(records_, static_cast<uint32_t>(8 + values.size() * 4));
        for (uint32_t v : values)
            Put32(records_, v);
        ++count_;
        return *this;
    }
    EmfBuilder &Raw(const std::vector<uint8_t> &record) {
        records_.insert(records_.end(), record.begin(), record.end());
        ++count_;
        return *this;
    }
    std::vector<uint8_t> Build(int width, int height, uint16_t handles = 8) const {
        std::vector<uint8_t> out;
        Put32(out, 1);
        Put32(out, 88);
        for (uint32_t v :
             {0u, 0u, static_cast<uint32_t>(width - 1), static_cast<uint32_t>(height - 1)})
            Put32(out, v);
        // Frame in hundredths of a millimetre: pixels * 2540 / 96.
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>((width * 2540 + 48) / 96));
        Put32(out, static_cast<uint32_t>((height * 2540 + 48) / 96));
        Put32(out, 0x464D4520);
        Put32(out, 0x10000);
        Put32(out, 0); // bytes, set below
        Put32(out, count_ + 2);
        Put16(out, handles);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 960);
        Put32(out, 960);
        Put32(out, 254);
        Put32(out, 254);
        out.insert(out.end(), records_.begin(), records_.end());
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
            Put32(out, v);
        Set32(out, 48, static_cast<uint32_t>(out.size()));
        return out;
    }

  private:
    std::vector<uint8_t> records_;
    uint32_t count_ = 0;
};

// ----- looking at results --------------------------------------------------------------

struct Decoded {
    bool ok = false;
    std::string error;
    QImage picture;
    uint32_t width = 0, height = 0, bpp = 0;
    int32_t dpi = 0;
};

Decoded DecodeBytes(const std::vector<uint8_t> &bytes) {
    CxImage image;
    Decoded d;
    d.ok = imaging::DecodeMetafile(image, bytes.data(), bytes.size(), 0) && image.IsValid();
    d.error = image.GetLastError();
    if (d.ok) {
        d.picture = testsupport::ToQImage(image);
        d.width = image.GetWidth();
        d.height = image.GetHeight();
        d.bpp = image.GetBpp();
        d.dpi = image.GetXDPI();
    }
    return d;
}

QRgb At(const Decoded &d, int x, int y) {
    return d.picture.pixel(x, y) & 0xFFFFFFu;
}
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kGreen = 0x00FF00;

uint64_t CountNonWhite(const QImage &picture) {
    uint64_t n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += (picture.pixel(x, y) & 0xFFFFFFu) != kWhite;
    return n;
}

// ----- the suites ----------------------------------------------------------------------

struct SuiteFile {
    const char *path;
    bool portrait; // taller than wide, where the picture's shape is obvious
};

class MetafileSuite : public ::testing::TestWithParam<const char *> {};

TEST_P(MetafileSuite, RendersAtPlausibleSizeAndIsNotBlank) {
    const auto path = TestDataPath(GetParam());
    SKIP_IF_MISSING(path);
    const Decoded d = DecodeBytes(ReadBytes(path));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bpp, 24u);
    EXPECT_EQ(d.dpi, 96);
    EXPECT_GE(d.width, 16u);
    EXPECT_GE(d.height, 16u);
    EXPECT_LE(d.width, 4096u);
    EXPECT_LE(d.height, 4096u);
    const uint64_t inked = CountNonWhite(d.picture);
    EXPECT_GT(inked, uint64_t{d.width} * d.height / 1000) << "next to nothing drawn";
    if (const char *dump = std::getenv("TRIMORA_METAFILE_DUMP")) {
        std::string name = GetParam();
        std::replace(name.begin(), name.end(), '/', '_');
        d.picture.save(QString::fromStdString(std::string(dump) + "/" + name + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThirdParty, MetafileSuite,
    ::testing::Values("libwmf/2doorvan.wmf", "libwmf/Eg.wmf", "libwmf/anim0002.wmf",
                      "libwmf/ant.wmf", "libwmf/arrow01.wmf", "libwmf/cell.wmf",
                      "libwmf/fjftest.wmf", "libwmf/formula1.wmf", "libwmf/formula2.wmf",
                      "libwmf/formula3.wmf", "libwmf/formula4.wmf", "libwmf/fulltest.wmf",
                      "libwmf/p0000001.wmf", "libwmf/p0000016.wmf", "libwmf/sample.wmf",
                      "libwmf/sample2.wmf", "libwmf/text.wmf", "libuemf/test_libuemf_p_ref.emf",
                      "libuemf/test_libuemf_ref.emf", "libuemf/test_libuemf_ref.wmf",
                      "libuemf/test_libuemf_ref30.emf", "libuemf/test_mm_anisotropic_ref.emf",
                      "libuemf/test_mm_hienglish_ref.emf", "libuemf/test_mm_himetric_ref.emf",
                      "libuemf/test_mm_isotropic_ref.emf", "libuemf/test_mm_loenglish_ref.emf",
                      "libuemf/test_mm_lometric_ref.emf", "libuemf/test_mm_text_ref.emf",
                      "libuemf/test_mm_twips_ref.emf", "libgdiplus/test.emf", "libgdiplus/test.wmf",
                      "pillow/wmf-emf/drawing.emf", "pillow/wmf-emf/drawing.wmf"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        std::string name = info.param;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// ----- exact spot checks on hand-made metafiles -------------------------------------------

// WMF: a solid red brush, a null pen, Rectangle(10, 20, 50, 60) in MM_TEXT on a plain
// metafile whose window is 100 x 80.
std::vector<uint8_t> WmfRedRectangle() {
    WmfBuilder b;
    b.Record(0x020C, {80, 100})               // SetWindowExt(100, 80)
        .Record(0x02FC, {0, W(0x00FF), 0, 0}) // CreateBrushIndirect red
        .Record(0x02FA, {5, 0, 0, 0, 0})      // CreatePenIndirect null
        .Record(0x012D, {0})                  // SelectObject brush
        .Record(0x012D, {1})                  // SelectObject pen
        .Record(0x041B, {60, 50, 20, 10});    // Rectangle
    return b.Build(2);
}

TEST(MetafileDecoder, WmfRectangleFillsExactlyItsPixels) {
    const Decoded d = DecodeBytes(WmfRedRectangle());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 100u);
    EXPECT_EQ(d.height, 80u);
    EXPECT_EQ(At(d, 10, 20), kRed);
    EXPECT_EQ(At(d, 49, 59), kRed);
    EXPECT_EQ(At(d, 30, 40), kRed);
    EXPECT_EQ(At(d, 9, 20), kWhite);
    EXPECT_EQ(At(d, 10, 19), kWhite);
    EXPECT_EQ(At(d, 50, 40), kWhite); // right and bottom edges are outside, as in GDI
    EXPECT_EQ(At(d, 30, 60), kWhite);
    EXPECT_EQ(CountNonWhite(d.picture), 40u * 40u);
}

TEST(MetafileDecoder, PlaceableWmfMapsItsWindowOntoTheBox) {
    // Box 0..2000 x 0..1000 at 1000 units per inch: 192 x 96 pixels. The window is the
    // same box, so Rectangle(500, 250, 1500, 750) covers pixels 48..143 x 24..71.
    WmfBuilder b;
    b.Record(0x0103, {8})                   // SetMapMode anisotropic
        .Record(0x020B, {0, 0})             // SetWindowOrg(0, 0)
        .Record(0x020C, {1000, 2000})       // SetWindowExt
        .Record(0x02FC, {0, 0, W(0xFF), 0}) // blue brush
        .Record(0x012D, {0})
        .Record(0x041B, {750, 1500, 250, 500});
    const Decoded d = DecodeBytes(b.Build(1, true, 0, 0, 2000, 1000, 1000));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 192u);
    EXPECT_EQ(d.height, 96u);
    EXPECT_EQ(At(d, 96, 48), kBlue);
    EXPECT_EQ(At(d, 50, 26), kBlue);
    EXPECT_EQ(At(d, 141, 69), kBlue);
    EXPECT_EQ(At(d, 40, 48), kWhite);
    EXPECT_EQ(At(d, 150, 48), kWhite);
    EXPECT_EQ(At(d, 96, 20), kWhite);
    EXPECT_EQ(At(d, 96, 76), kWhite);
}

TEST(MetafileDecoder, WmfFlippedWindowDrawsUpsideDown) {
    // Window origin (0, 100), extent (100, -100): logical y grows upwards.
    WmfBuilder b;
    b.Record(0x020B, {100, 0})
        .Record(0x020C, {W(-100), 100})
        .Record(0x02FC, {0, W(0xFF), 0, 0})
        .Record(0x012D, {0})
        .Record(0x041B, {W(90), 30, W(70), 10}); // y 70..90 in logical units
    const Decoded d = DecodeBytes(b.Build(1, true, 0, 0, 100, 100, 96));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 20, 20), kRed); // logical y 80 is 20 pixels from the top
    EXPECT_EQ(At(d, 20, 80), kWhite);
}

TEST(MetafileDecoder, WmfNewObjectTakesTheFirstFreeSlot) {
    WmfBuilder b;
    b.Record(0x020C, {50, 50})
        .Record(0x02FC, {0, W(0xFF), 0, 0})   // slot 0: red
        .Record(0x02FC, {0, 0, W(0xFF), 0})   // slot 1: blue
        .Record(0x01F0, {0})                  // delete slot 0
        .Record(0x02FC, {0, W(0xFF00), 0, 0}) // slot 0 again: green
        .Record(0x012D, {0})
        .Record(0x041B, {40, 40, 10, 10})
        .Record(0x012D, {1})
        .Record(0x041B, {50, 50, 40, 40});
    const Decoded d = DecodeBytes(b.Build(2));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 20, 20), kGreen);
    EXPECT_EQ(At(d, 45, 45), kBlue);
    // The pen is the default black one-pixel pen: the rectangle's outline is black.
    EXPECT_EQ(At(d, 10, 25), 0u);
}

TEST(MetafileDecoder, WmfPolygonFillsInsideOnly) {
    // Triangle (10,10) (90,10) (10,90) filled green, no pen.
    WmfBuilder b;
    b.Record(0x020C, {100, 100})
        .Record(0x02FC, {0, W(0xFF00), 0, 0})
        .Record(0x02FA, {5, 0, 0, 0, 0})
        .Record(0x012D, {0})
        .Record(0x012D, {1})
        .Record(0x0324, {3, 10, 10, 90, 10, 10, 90});
    const Decoded d = DecodeBytes(b.Build(2));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 20, 20), kGreen);
    EXPECT_EQ(At(d, 60, 20), kGreen);
    EXPECT_EQ(At(d, 20, 60), kGreen);
    EXPECT_EQ(At(d, 70, 70), kWhite); // beyond the hypotenuse
    EXPECT_EQ(At(d, 5, 5), kWhite);
}

TEST(MetafileDecoder, WmfIntersectClipRectLimitsFills) {
    WmfBuilder b;
    b.Record(0x020C, {100, 100})
        .Record(0x0416, {60, 60, 40, 40}) // IntersectClipRect(40, 40, 60, 60)
        .Record(0x02FC, {0, W(0xFF), 0, 0})
        .Record(0x02FA, {5, 0, 0, 0, 0})
        .Record(0x012D, {0})
        .Record(0x012D, {1})
        .Record(0x041B, {100, 100, 0, 0});
    const Decoded d = DecodeBytes(b.Build(2));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(CountNonWhite(d.picture), 20u * 20u);
    EXPECT_EQ(At(d, 50, 50), kRed);
}

// EMF records used below.
constexpr uint32_t kEmrSetMapMode = 17, kEmrSetWindowExt = 9, kEmrSetViewportExt = 11,
                   kEmrSaveDc = 33, kEmrRestoreDc = 34, kEmrCreateBrush = 39, kEmrSelectObject = 37,
                   kEmrRectangle = 43, kEmrPolygon16 = 86, kEmrStretchDiBits = 81,
                   kEmrNullPen = 0x80000008;

EmfBuilder &RedBrushNoPen(EmfBuilder &b) {
    return b.Record(kEmrCreateBrush, {1, 0, Rgb(255, 0, 0), 0})
        .Record(kEmrSelectObject, {1})
        .Record(kEmrSelectObject, {kEmrNullPen});
}

TEST(MetafileDecoder, EmfRectangleUnderTextMapping) {
    EmfBuilder b;
    RedBrushNoPen(b).Record(kEmrRectangle, {10, 20, 50, 60});
    const Decoded d = DecodeBytes(b.Build(100, 80));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 100u);
    EXPECT_EQ(d.height, 80u);
    EXPECT_EQ(At(d, 10, 20), kRed);
    EXPECT_EQ(At(d, 49, 59), kRed);
    EXPECT_EQ(At(d, 9, 40), kWhite);
    EXPECT_EQ(At(d, 50, 40), kWhite);
    EXPECT_EQ(CountNonWhite(d.picture), 40u * 40u);
}

TEST(MetafileDecoder, EmfRectangleUnderAnisotropicMapping) {
    // Window 1000 x 500 onto a viewport of 100 x 100 pixels: x / 10, y / 5.
    EmfBuilder b;
    b.Record(kEmrSetMapMode, {8})
        .Record(kEmrSetWindowExt, {1000, 500})
        .Record(kEmrSetViewportExt, {100, 100});
    RedBrushNoPen(b).Record(kEmrRectangle, {200, 100, 600, 300});
    const Decoded d = DecodeBytes(b.Build(100, 100));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 20, 20), kRed);
    EXPECT_EQ(At(d, 59, 59), kRed);
    EXPECT_EQ(At(d, 19, 30), kWhite);
    EXPECT_EQ(At(d, 60, 30), kWhite);
    EXPECT_EQ(At(d, 30, 60), kWhite);
    EXPECT_EQ(CountNonWhite(d.picture), 40u * 40u);
}

TEST(MetafileDecoder, EmfRestoreDcBringsBackTheMapping) {
    // A scaled mapping set after SaveDC must be gone after RestoreDC(-1).
    EmfBuilder b;
    b.Record(kEmrSaveDc, {})
        .Record(kEmrSetMapMode, {8})
        .Record(kEmrSetWindowExt, {10, 10})
        .Record(kEmrSetViewportExt, {100, 100})
        .Record(kEmrRestoreDc, {static_cast<uint32_t>(-1)});
    RedBrushNoPen(b).Record(kEmrRectangle, {10, 10, 20, 20});
    const Decoded d = DecodeBytes(b.Build(100, 100));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 15, 15), kRed);
    EXPECT_EQ(At(d, 50, 50), kWhite);
    EXPECT_EQ(CountNonWhite(d.picture), 10u * 10u);
}

TEST(MetafileDecoder, EmfPolygon16) {
    EmfBuilder b;
    RedBrushNoPen(b).Record(kEmrPolygon16, {0, 0, 0, 0, 4, // bounds, count
                                            10 | (10u << 16), 90 | (10u << 16), 90 | (90u << 16),
                                            10 | (90u << 16)});
    const Decoded d = DecodeBytes(b.Build(100, 100));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 50, 50), kRed);
    EXPECT_EQ(CountNonWhite(d.picture), 80u * 80u);
}

// StretchDIBits of a 2 x 2 bottom-up 24-bit bitmap (top row red, white; bottom row blue,
// green) onto 20 x 20 pixels at (10, 10).
std::vector<uint8_t> StretchDiBitsRecord() {
    std::vector<uint8_t> header;
    for (uint32_t v : {40u, 2u, 2u})
        Put32(header, v);
    Put16(header, 1);
    Put16(header, 24);
    for (int i = 0; i < 6; ++i)
        Put32(header, 0);
    const std::vector<uint8_t> bits = {255, 0, 0,   0,   255, 0,   0, 0,  // blue, green
                                       0,   0, 255, 255, 255, 255, 0, 0}; // red, white
    std::vector<uint8_t> record;
    const uint32_t fixed = 80;
    Put32(record, kEmrStretchDiBits);
    Put32(record, static_cast<uint32_t>(fixed + header.size() + bits.size()));
    for (int i = 0; i < 4; ++i)
        Put32(record, 0); // bounds
    for (uint32_t v : {10u, 10u, 0u, 0u, 2u, 2u, fixed, static_cast<uint32_t>(header.size()),
                       static_cast<uint32_t>(fixed + header.size()),
                       static_cast<uint32_t>(bits.size()), 0u, 0x00CC0020u, 20u, 20u})
        Put32(record, v);
    record.insert(record.end(), header.begin(), header.end());
    record.insert(record.end(), bits.begin(), bits.end());
    return record;
}

TEST(MetafileDecoder, EmfStretchDiBitsPlacesTheBitmapUpright) {
    EmfBuilder b;
    b.Raw(StretchDiBitsRecord());
    const Decoded d = DecodeBytes(b.Build(40, 40));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 12, 12), kRed);
    EXPECT_EQ(At(d, 27, 12), kWhite);
    EXPECT_EQ(At(d, 12, 27), kBlue);
    EXPECT_EQ(At(d, 27, 27), kGreen);
    EXPECT_EQ(At(d, 19, 19), kRed);
    EXPECT_EQ(At(d, 20, 20), kGreen);
    EXPECT_EQ(At(d, 9, 9), kWhite);
    EXPECT_EQ(At(d, 30, 30), kWhite);
}

TEST(MetafileDecoder, EmfBitmapWithImpossibleSizeIsSkipped) {
    std::vector<uint8_t> record = StretchDiBitsRecord();
    Set32(record, 80 + 4, 0x7FFFFFFF); // width far beyond the rows present
    EmfBuilder b;
    b.Raw(record);
    RedBrushNoPen(b).Record(kEmrRectangle, {0, 0, 5, 5});
    const Decoded d = DecodeBytes(b.Build(40, 40));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(CountNonWhite(d.picture), 25u);
}

TEST(MetafileDecoder, EmfTextIsDrawnWithAnInstalledFont) {
    // ExtCreateFontIndirectW height -40, ExtTextOutW "HI" at (10, 10), top-left aligned.
    std::vector<uint8_t> font;
    Put32(font, 82);
    Put32(font, 8 + 4 + 92);
    Put32(font, 1);
    for (uint32_t v : {static_cast<uint32_t>(-40), 0u, 0u, 0u, 700u})
        Put32(font, v);
    for (int i = 0; i < 8; ++i)
        font.push_back(0);
    for (char c : std::string("Arial"))
        Put16(font, static_cast<uint8_t>(c));
    font.resize(8 + 4 + 92, 0);
    std::vector<uint8_t> text;
    Put32(text, 84);
    Put32(text, 76 + 4);
    for (int i = 0; i < 4; ++i)
        Put32(text, 0);
    Put32(text, 1);
    Put32(text, 0);
    Put32(text, 0);
    for (uint32_t v : {10u, 10u, 2u, 76u, 0u, 0u, 0u, 0u, 0u, 0u})
        Put32(text, v);
    Put16(text, 'H');
    Put16(text, 'I');
    EmfBuilder b;
    b.Raw(font).Record(kEmrSelectObject, {1}).Raw(text);
    const Decoded d = DecodeBytes(b.Build(100, 60));
    ASSERT_TRUE(d.ok) << d.error;
    uint64_t inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            ((x >= 8 && x < 80 && y >= 8 && y < 55) ? inside : outside) += At(d, x, y) != kWhite;
    EXPECT_GT(inside, 100u);
    EXPECT_EQ(outside, 0u);
}

TEST(MetafileDecoder, HugeFrameIsCappedKeepingTheAspect) {
    EmfBuilder b;
    RedBrushNoPen(b).Record(kEmrRectangle, {0, 0, 100, 100});
    const Decoded d = DecodeBytes(b.Build(40000, 20000));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 4096u);
    EXPECT_EQ(d.height, 2048u);
}

TEST(MetafileDecoder, CountlessFullPageFillsStopAtThePaintingBudget) {
    // 20000 full-picture red fills would be 80 million pixels on 64 x 64: more than any
    // drawing needs, so painting stops before the blue fills at the end.
    EmfBuilder b;
    RedBrushNoPen(b);
    for (int i = 0; i < 20000; ++i)
        b.Record(kEmrRectangle, {0, 0, 64, 64});
    b.Record(kEmrCreateBrush, {2, 0, Rgb(0, 0, 255), 0}).Record(kEmrSelectObject, {2});
    for (int i = 0; i < 10; ++i)
        b.Record(kEmrRectangle, {0, 0, 64, 64});
    const Decoded d = DecodeBytes(b.Build(64, 64));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(At(d, 32, 32), kRed);
}

// ----- failures ----------------------------------------------------------------------

TEST(MetafileDecoder, HeaderWithoutRecordsIsEmpty) {
    EXPECT_EQ(DecodeBytes(WmfBuilder().Build(0)).error, "empty WMF");
    EXPECT_EQ(DecodeBytes(WmfBuilder().Build(0, true, 0, 0, 100, 100, 96)).error, "empty WMF");
    EXPECT_EQ(DecodeBytes(EmfBuilder().Build(100, 100)).error, "empty WMF");
    // State records alone draw nothing either.
    EXPECT_EQ(DecodeBytes(WmfBuilder().Record(0x020C, {10, 10}).Build(0)).error, "empty WMF");
}

TEST(MetafileDecoder, ZeroSizedBoxIsEmpty) {
    WmfBuilder b;
    b.Record(0x041B, {60, 50, 20, 10});
    EXPECT_EQ(DecodeBytes(b.Build(0, true, 10, 10, 10, 90, 1440)).error, "empty WMF");
}

TEST(MetafileDecoder, DamagedRecordChainIsCorrupted) {
    std::vector<uint8_t> shortRecord = WmfRedRectangle();
    Set32(shortRecord, 18, 2); // first record claims fewer words than its own header
    EXPECT_EQ(DecodeBytes(shortRecord).error, "corrupted WMF");

    std::vector<uint8_t> longRecord = WmfRedRectangle();
    Set32(longRecord, 18, 0x40000000); // runs far past the end
    EXPECT_EQ(DecodeBytes(longRecord).error, "corrupted WMF");

    std::vector<uint8_t> badPlaceable = WmfBuilder().Build(0, true, 0, 0, 10, 10, 96);
    badPlaceable[22] = 7; // META header type
    EXPECT_EQ(DecodeBytes(badPlaceable).error, "corrupted WMF");

    EmfBuilder b;
    RedBrushNoPen(b).Record(kEmrRectangle, {0, 0, 5, 5});
    std::vector<uint8_t> badEmf = b.Build(10, 10);
    Set32(badEmf, 4, 20); // header record shorter than the header
    EXPECT_EQ(DecodeBytes(badEmf).error, "corrupted WMF");
}

class TruncatedSuiteFile : public ::testing::TestWithParam<const char *> {};

TEST_P(TruncatedSuiteFile, EveryCutInsideARecordIsCorrupted) {
    const auto path = TestDataPath(GetParam());
    SKIP_IF_MISSING(path);
    const std::vector<uint8_t> whole = ReadBytes(path);
    ASSERT_GT(whole.size(), 200u);
    for (size_t keep :
         {size_t{10}, size_t{60}, size_t{101}, whole.size() / 2 + 1, whole.size() * 3 / 4 + 1}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
        EXPECT_EQ(DecodeBytes(cut).error, "corrupted WMF") << "kept " << keep << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(ThirdParty, TruncatedSuiteFile,
                         ::testing::Values("libwmf/fjftest.wmf", "libwmf/sample.wmf",
                                           "libuemf/test_mm_text_ref.emf", "libgdiplus/test.emf",
                                           "pillow/wmf-emf/drawing.wmf"));

TEST(MetafileDecoder, OtherFormatsAndTextAreRejected) {
    const char *others[] = {"pngsuite/basn2c08.png",         "bmpsuite/g/rgb24.bmp",
                            "libjpeg-turbo/testorig.jpg",    "libtiff/testfax4.tiff",
                            "gif-test-suite/4095-codes.gif", "libgdiplus/test.ico"};
    for (const char *name : others) {
        const auto path = TestDataPath(name);
        if (!std::filesystem::exists(path))
            continue;
        EXPECT_EQ(DecodeBytes(ReadBytes(path)).error, "corrupted WMF") << name;
    }
    const std::string text = "Dear reader,\nthis is not a picture.\n";
    EXPECT_EQ(DecodeBytes(std::vector<uint8_t>(text.begin(), text.end())).error, "corrupted WMF");
    EXPECT_EQ(DecodeBytes({}).error, "corrupted WMF");
}

// ----- through the image object --------------------------------------------------------

TEST(MetafileDecoder, FoundByContentDetection) {
    EmfBuilder emf;
    RedBrushNoPen(emf).Record(kEmrRectangle, {0, 0, 5, 5});
    for (const std::vector<uint8_t> &bytes : {WmfRedRectangle(), emf.Build(10, 10)}) {
        for (uint32_t code : {uint32_t{CXIMAGE_FORMAT_UNKNOWN}, uint32_t{CXIMAGE_FORMAT_BMP},
                              uint32_t{CXIMAGE_FORMAT_WMF}}) {
            CxImage image;
            EXPECT_TRUE(image.Decode(bytes.data(), bytes.size(), code))
                << "code " << code << ": " << image.GetLastError();
            EXPECT_EQ(image.GetType(), uint32_t{CXIMAGE_FORMAT_WMF});
        }
    }
}

TEST(MetafileDecoder, TextFileUnderMetafileCodeGivesMetafileText) {
    const std::string text = "just some words, nothing to draw\n";
    CxImage image;
    EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t *>(text.data()), text.size(),
                              CXIMAGE_FORMAT_WMF));
    EXPECT_STREQ(image.GetLastError(), "corrupted WMF");
}

} // namespace
