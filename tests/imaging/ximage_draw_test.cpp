// Drawing onto Qt paint devices, checked by painting onto a QImage filled with a known
// colour and reading the pixels back: opaque images at every depth through their own
// colour table, transparent index and colour showing the background, alpha blended over
// it, stretching without smoothing, and Stretch ignoring transparency.
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include "ximage.h"

namespace {

const QRgb kBackground = qRgb(10, 200, 30);

QImage Canvas(int width = 12, int height = 8) {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(kBackground);
    return canvas;
}

void SetRgb(CxImage &image, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t *p = image.GetRow(y) + 3 * static_cast<size_t>(x);
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

QRgb Pixel(const QImage &canvas, int x, int y) {
    return canvas.pixel(x, y) | 0xFF000000u;
}

// Paints `image` at (x, y) at natural size onto a fresh canvas.
QImage DrawnAt(const CxImage &image, int x, int y) {
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    EXPECT_TRUE(image.Draw(&painter, x, y));
    painter.end();
    return canvas;
}

// Every opaque depth: each pixel lands where it belongs, in its palette colour, and the
// canvas around the image is untouched.
TEST(DrawTest, OpaqueImagesAtEveryDepthAtNaturalSize) {
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bpp);
        CxImage image;
        ASSERT_NE(image.Create(5, 3, bpp, 0), nullptr);
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < 5; ++x) {
                const auto v = static_cast<uint8_t>((x + 2 * y) % 2 ? 1 : 0);
                if (bpp == 24)
                    SetRgb(image, x, y, v ? 250 : 5, v ? 60 : 6, v ? 120 : 7);
                else
                    image.SetPixelIndex(x, y, v);
            }
        }
        if (bpp <= 8) {
            image.SetPaletteColor(0, MakeRGBQuad(5, 6, 7));
            image.SetPaletteColor(1, MakeRGBQuad(250, 60, 120));
        }
        const QImage canvas = DrawnAt(image, 2, 3);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 2 && x < 7 && y >= 3 && y < 6;
                QRgb expected = kBackground;
                if (inside)
                    expected = ((x - 2) + 2 * (y - 3)) % 2 ? qRgb(250, 60, 120) : qRgb(5, 6, 7);
                ASSERT_EQ(Pixel(canvas, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(DrawTest, TransparentIndexShowsWhatIsUnderneath) {
    for (uint32_t bpp : {1u, 4u, 8u}) {
        CxImage image;
        ASSERT_NE(image.Create(2, 1, bpp, 0), nullptr);
        image.SetPaletteColor(1, MakeRGBQuad(255, 0, 0));
        image.SetPixelIndex(1, 0, 1);
        image.SetTransIndex(0);
        const QImage canvas = DrawnAt(image, 0, 0);
        EXPECT_EQ(Pixel(canvas, 0, 0), kBackground) << bpp;
        EXPECT_EQ(Pixel(canvas, 1, 0), qRgb(255, 0, 0)) << bpp;
    }
}

TEST(DrawTest, EnabledTransparentColourShowsWhatIsUnderneath) {
    CxImage image;
    ASSERT_NE(image.Create(3, 1, 24, 0), nullptr);
    SetRgb(image, 0, 0, 1, 2, 3);
    SetRgb(image, 1, 0, 1, 2, 4);
    SetRgb(image, 2, 0, 1, 2, 3);
    image.SetTransColor(MakeRGBQuad(1, 2, 3));
    const QImage before = DrawnAt(image, 0, 0);
    EXPECT_EQ(Pixel(before, 0, 0), qRgb(1, 2, 3)); // not enabled yet
    image.EnableTransColor(true);
    const QImage canvas = DrawnAt(image, 0, 0);
    EXPECT_EQ(Pixel(canvas, 0, 0), kBackground);
    EXPECT_EQ(Pixel(canvas, 1, 0), qRgb(1, 2, 4));
    EXPECT_EQ(Pixel(canvas, 2, 0), kBackground);
}

bool Near(QRgb actual, int r, int g, int b) {
    return std::abs(qRed(actual) - r) <= 1 && std::abs(qGreen(actual) - g) <= 1 &&
           std::abs(qBlue(actual) - b) <= 1;
}

TEST(DrawTest, AlphaChannelIsBlendedOverTheBackground) {
    CxImage image;
    ASSERT_NE(image.Create(3, 1, 24, 0), nullptr);
    for (uint32_t x = 0; x < 3; ++x)
        SetRgb(image, x, 0, 210, 0, 130);
    ASSERT_TRUE(image.AlphaCreate());
    image.AlphaGetRow(0)[0] = 0;
    image.AlphaGetRow(0)[1] = 128;
    const QImage canvas = DrawnAt(image, 0, 0);
    EXPECT_EQ(Pixel(canvas, 0, 0), kBackground);
    const QRgb half = Pixel(canvas, 1, 0);
    EXPECT_TRUE(
        Near(half, (210 * 128 + 10 * 127) / 255, (200 * 127) / 255, (130 * 128 + 30 * 127) / 255))
        << std::hex << half;
    EXPECT_EQ(Pixel(canvas, 2, 0), qRgb(210, 0, 130));
}

TEST(DrawTest, AlphaPaletteIsBlendedWhenEnabled) {
    CxImage image;
    ASSERT_NE(image.Create(2, 1, 8, 0), nullptr);
    image.SetPaletteColor(0, MakeRGBQuad(255, 255, 255, 0));
    image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0, 255));
    image.SetPixelIndex(1, 0, 1);
    image.AlphaPaletteEnable(true);
    const QImage canvas = DrawnAt(image, 0, 0);
    EXPECT_EQ(Pixel(canvas, 0, 0), kBackground);
    EXPECT_EQ(Pixel(canvas, 1, 0), qRgb(0, 0, 0));
}

// An alpha palette whose fourth bytes are all 0 carries no alpha (as AlphaStrip holds):
// its pixels show rather than nothing at all.
TEST(DrawTest, AlphaPaletteWithEveryFourthByteZeroIsOpaque) {
    CxImage image;
    ASSERT_NE(image.Create(2, 1, 1, 0), nullptr);
    image.SetPaletteColor(0, MakeRGBQuad(0, 0, 0, 0));
    image.SetPaletteColor(1, MakeRGBQuad(255, 255, 255, 0));
    image.SetPixelIndex(0, 0, 1);
    image.AlphaPaletteEnable(true);
    const QImage canvas = DrawnAt(image, 0, 0);
    EXPECT_EQ(Pixel(canvas, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(canvas, 1, 0), qRgb(0, 0, 0));
}

// A palette image with an alpha palette reduced to 1 bit: its black-and-white table can
// carry no alpha, so the alpha went to each pixel, and the picture looks as before, in
// black and white (a transparent background stays transparent, not black).
TEST(DrawTest, AlphaPaletteReducedToOneBitStaysTransparent) {
    CxImage image;
    ASSERT_NE(image.Create(3, 1, 8, 0), nullptr);
    image.SetPaletteColor(0, MakeRGBQuad(250, 250, 250, 40));
    image.SetPaletteColor(1, MakeRGBQuad(10, 10, 10, 255));
    image.SetPaletteColor(2, MakeRGBQuad(0, 0, 0, 0)); // the background
    image.SetPixelIndex(1, 0, 1);
    image.SetPixelIndex(2, 0, 2);
    image.AlphaPaletteEnable(true);
    ASSERT_TRUE(image.DecreaseBpp(1, false, nullptr, 0));
    ASSERT_EQ(image.GetBpp(), 1u);
    ASSERT_FALSE(image.AlphaPaletteIsEnabled());
    ASSERT_TRUE(image.AlphaIsValid());
    const QImage canvas = DrawnAt(image, 0, 0);
    // White at 40/255 over the background.
    const auto mix = [](int colour, int background) {
        return (colour * 40 + background * 215 + 127) / 255;
    };
    const QRgb blended = Pixel(canvas, 0, 0);
    EXPECT_NEAR(qRed(blended), mix(255, qRed(kBackground)), 1);
    EXPECT_NEAR(qGreen(blended), mix(255, qGreen(kBackground)), 1);
    EXPECT_NEAR(qBlue(blended), mix(255, qBlue(kBackground)), 1);
    EXPECT_EQ(Pixel(canvas, 1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(canvas, 2, 0), kBackground);
}

TEST(DrawTest, GivenSizeStretchesWithoutSmoothing) {
    CxImage image;
    ASSERT_NE(image.Create(2, 1, 1, 0), nullptr);
    image.SetPixelIndex(1, 0, 1);
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    ASSERT_TRUE(image.Draw(&painter, 1, 1, 8, 2));
    painter.end();
    for (int x = 1; x < 9; ++x) {
        const QRgb expected = x < 5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        EXPECT_EQ(Pixel(canvas, x, 1), expected) << x;
        EXPECT_EQ(Pixel(canvas, x, 2), expected) << x;
    }
    EXPECT_EQ(Pixel(canvas, 9, 1), kBackground);
    EXPECT_EQ(Pixel(canvas, 1, 3), kBackground);
}

TEST(StretchTest, FillsTheRectangleAndIgnoresTransparency) {
    CxImage image;
    ASSERT_NE(image.Create(2, 2, 8, 0), nullptr);
    image.SetPaletteColor(0, MakeRGBQuad(40, 50, 60));
    image.SetPaletteColor(1, MakeRGBQuad(200, 100, 0, 0));
    image.SetPixelIndex(1, 1, 1);
    image.SetTransIndex(0);
    image.AlphaPaletteEnable(true);
    ASSERT_TRUE(image.AlphaCreate());
    image.AlphaGetRow(1)[1] = 0;
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    ASSERT_TRUE(image.Stretch(&painter, QRect(2, 2, 6, 4)));
    painter.end();
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 8; ++x) {
            const bool one = x >= 5 && y >= 4;
            EXPECT_EQ(Pixel(canvas, x, y), one ? qRgb(200, 100, 0) : qRgb(40, 50, 60))
                << x << "," << y;
        }
    }
    EXPECT_EQ(Pixel(canvas, 8, 2), kBackground);
    EXPECT_EQ(Pixel(canvas, 1, 1), kBackground);
}

// A 1-bit page is handed to the device black-then-white whatever its own table's order
// (a PDF keeps it at one bit only so): the pixels come out the same either way.
TEST(StretchTest, OneBitPagesInEitherTableOrder) {
    for (const bool whiteFirst : {false, true}) {
        SCOPED_TRACE(whiteFirst ? "white at 0" : "black at 0");
        CxImage image;
        ASSERT_NE(image.Create(5, 3, 1, 0), nullptr);
        const RGBQUAD black = MakeRGBQuad(0, 0, 0);
        const RGBQUAD white = MakeRGBQuad(255, 255, 255);
        image.SetPaletteColor(0, whiteFirst ? white : black);
        image.SetPaletteColor(1, whiteFirst ? black : white);
        const uint8_t blackIndex = whiteFirst ? 1 : 0;
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                image.SetPixelIndex(x, y, (x + y) % 2 == 0 ? blackIndex : 1 - blackIndex);
        QImage canvas = Canvas();
        QPainter painter(&canvas);
        ASSERT_TRUE(image.Stretch(&painter, QRect(1, 1, 5, 3)));
        painter.end();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(Pixel(canvas, x + 1, y + 1),
                          (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                    << x << "," << y;
        EXPECT_EQ(Pixel(canvas, 0, 0), kBackground);
        // The image's own rows are not touched by the drawing.
        EXPECT_EQ(image.GetPixelIndex(0, 0), blackIndex);
    }
}

TEST(DrawTest, EmptyImageOrNoPainterDrawsNothing) {
    CxImage empty;
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    EXPECT_FALSE(empty.Draw(&painter));
    EXPECT_FALSE(empty.Stretch(&painter, QRect(0, 0, 4, 4)));
    painter.end();
    EXPECT_EQ(Pixel(canvas, 0, 0), kBackground);
    CxImage image;
    ASSERT_NE(image.Create(1, 1, 1, 0), nullptr);
    EXPECT_FALSE(image.Draw(nullptr));
}

} // namespace
