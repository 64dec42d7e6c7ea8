// The printed page, measured on real output: painted on a QImage that states 600 dpi, and
// printed by QPrinter into a PDF that poppler turns back into 600-dpi pixels (through
// cairo: poppler's own Splash rasteriser, pdftoppm, inks one pixel more at the right and
// bottom edges of an image, which would hide an off-by-one here). Checked:
// where the image lands and how large it is (product first, truncated), transparent
// palette pixels and alpha coming out white, a 24-bit transparent colour keeping its
// stored colour, no image giving a blank page, and the document's image left unchanged.
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include "printed_page.h"
#include "test_data.h"
#include "ximage.h"

namespace {

constexpr int kPrinterDpi = 600;
constexpr int kPageInches = 2; // a small page keeps the rasterised PDF small
const QRgb kWhite = qRgb(255, 255, 255);

// QPrinter and the platform's fonts want an application object.
class GuiEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr)
            app_ = new QGuiApplication(argc_, argv_);
    }
    void TearDown() override { delete app_; }

  private:
    int argc_ = 1;
    char name_[16] = "printed_page";
    char *argv_[2] = {name_, nullptr};
    QGuiApplication *app_ = nullptr;
};
const auto *const kEnvironment = testing::AddGlobalTestEnvironment(new GuiEnvironment);

// The page drawn on a QImage device at 600 dpi, white beforehand.
QImage PageOnImage(const CxImage *image) {
    QImage page(kPageInches * kPrinterDpi, kPageInches * kPrinterDpi, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kPrinterDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kPrinterDpi / 0.0254));
    page.fill(kWhite);
    QPainter painter(&page);
    DrawPrintedPage(painter, image);
    return page;
}

// The page printed to a PDF at 600 dpi with no margins, rasterised at 600 dpi. A null
// image when printing or rasterising fails.
QImage PageThroughPdf(const CxImage *image, const testsupport::TempDir &dir) {
    const QString pdf = QString::fromStdString((dir / "page.pdf").string());
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(kPrinterDpi);
        printer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(kPageInches, kPageInches), QPageSize::Inch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&printer))
            return {};
        DrawPrintedPage(painter, image);
        painter.end();
    }
    const QString prefix = QString::fromStdString((dir / "page").string());
    QProcess rasteriser;
    rasteriser.start(QStringLiteral(TRIMORA_PDFTOCAIRO),
                     {"-r", QString::number(kPrinterDpi), "-png", "-singlefile", pdf, prefix});
    if (!rasteriser.waitForFinished(60000) || rasteriser.exitCode() != 0)
        return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that is not white.
QRect InkedArea(const QImage &page) {
    QRect area;
    for (int y = 0; y < page.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

std::unique_ptr<CxImage> Filled(uint32_t width, uint32_t height, uint32_t bpp, int32_t dpi) {
    auto image = std::make_unique<CxImage>();
    EXPECT_NE(image->Create(width, height, bpp, 0), nullptr);
    image->SetXDPI(dpi);
    image->SetYDPI(dpi);
    if (bpp <= 8)
        image->SetPaletteColor(0, MakeRGBQuad(0, 0, 0)); // zero-filled pixels: all black
    return image;
}

void SetRgb(CxImage &image, uint32_t x, uint32_t y, RGBQUAD c) {
    uint8_t *p = image.GetRow(y) + 3 * static_cast<size_t>(x);
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
}

TEST(PrintedExtent, ProductFirstThenTruncated) {
    const struct {
        uint32_t pixels, printerDpi, imageDpi, extent;
    } cases[] = {
        {300, 600, 300, 600},
        {450, 600, 300, 900},
        {10, 600, 96, 62}, // 62.5
        {16, 600, 96, 100},
        {1, 300, 600, 0},
        // 5 033 164 800 does not fit 32 bits; wrapping would give 7 689 557
        {1048576, 4800, 96, 52428800},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrintedExtent(c.pixels, c.printerDpi, c.imageDpi), c.extent)
            << c.pixels << " px, " << c.printerDpi << " / " << c.imageDpi;
}

// Where images of several sizes and resolutions land, on both devices.
TEST(PrintedPage, PhysicalSizeFromTheCornerAt100) {
    const struct {
        uint32_t width, height;
        int32_t dpi;
        QRect covers;
    } cases[] = {
        {300, 450, 300, QRect(QPoint(100, 100), QPoint(699, 999))},
        {10, 10, 96, QRect(100, 100, 62, 62)},
        {16, 16, 96, QRect(QPoint(100, 100), QPoint(199, 199))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi);
        const auto image = Filled(c.width, c.height, 1, c.dpi);
        EXPECT_EQ(PrintedImageRect(*image, kPrinterDpi, kPrinterDpi), c.covers);
        EXPECT_EQ(InkedArea(PageOnImage(image.get())), c.covers);
        testsupport::TempDir dir;
        const QImage pdfPage = PageThroughPdf(image.get(), dir);
        ASSERT_FALSE(pdfPage.isNull()) << "printing to PDF or rasterising it failed";
        EXPECT_EQ(InkedArea(pdfPage), c.covers);
    }
}

TEST(PrintedPage, NoImageGivesABlankPage) {
    EXPECT_TRUE(InkedArea(PageOnImage(nullptr)).isNull());
    testsupport::TempDir dir;
    const QImage pdfPage = PageThroughPdf(nullptr, dir);
    ASSERT_FALSE(pdfPage.isNull());
    EXPECT_EQ(pdfPage.size(), QSize(kPageInches * kPrinterDpi, kPageInches * kPrinterDpi));
    EXPECT_TRUE(InkedArea(pdfPage).isNull());
}

// A 96-dpi image of four 8-pixel-wide bands, each 50 printer pixels wide on the page.
// Each case's image has left to right: what must print white, and a colour that must
// print as itself, so the page is checked in the middle of both bands.
struct ColourCase {
    const char *what;
    std::unique_ptr<CxImage> image;
    QRgb left, right;
};

std::vector<ColourCase> ColourCases() {
    std::vector<ColourCase> cases;
    {
        // 8-bit: index 1 (red) transparent on the left, index 2 (blue) on the right.
        auto image = Filled(16, 16, 8, 96);
        image->SetPaletteColor(1, MakeRGBQuad(220, 20, 20));
        image->SetPaletteColor(2, MakeRGBQuad(20, 20, 220));
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                image->SetPixelIndex(x, y, x < 8 ? 1 : 2);
        image->SetTransIndex(1);
        cases.push_back({"transparent palette index", std::move(image), kWhite, qRgb(20, 20, 220)});
    }
    {
        // 24-bit with an alpha channel: black fully transparent, then black opaque.
        auto image = Filled(16, 16, 24, 96);
        image->AlphaCreate();
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                image->AlphaGetRow(y)[x] = 0;
        cases.push_back({"alpha channel", std::move(image), kWhite, qRgb(0, 0, 0)});
    }
    {
        // 1-bit with a transparent index 1 (white stays white), index 0 dark green.
        auto image = Filled(16, 16, 1, 96);
        image->SetPaletteColor(0, MakeRGBQuad(0, 100, 0));
        image->SetPaletteColor(1, MakeRGBQuad(200, 0, 0));
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                image->SetPixelIndex(x, y, 1);
        image->SetTransIndex(1);
        cases.push_back({"1-bit transparent index", std::move(image), kWhite, qRgb(0, 100, 0)});
    }
    {
        // 24-bit whose transparent colour is green: printed as stored, not whitened.
        auto image = Filled(16, 16, 24, 96);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                SetRgb(*image, x, y, x < 8 ? MakeRGBQuad(0, 200, 0) : MakeRGBQuad(90, 60, 30));
        image->SetTransColor(MakeRGBQuad(0, 200, 0));
        image->EnableTransColor(true);
        cases.push_back(
            {"24-bit transparent colour", std::move(image), qRgb(0, 200, 0), qRgb(90, 60, 30)});
    }
    return cases;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(PrintedPage, TransparencyAndAlphaPrintWhiteOnACopy) {
    for (const ColourCase &c : ColourCases()) {
        SCOPED_TRACE(c.what);
        const uint32_t bpp = c.image->GetBpp();
        const int32_t transIndex = c.image->GetTransIndex();
        const RGBQUAD transEntry =
            c.image->GetPaletteColor(transIndex >= 0 ? static_cast<uint32_t>(transIndex) : 0);
        const bool hadAlpha = c.image->AlphaIsValid();

        // 16 pixels at 96 dpi are 100 printer pixels: bands 100-149 and 150-199.
        const QImage page = PageOnImage(c.image.get());
        EXPECT_EQ(page.pixel(125, 150), c.left);
        EXPECT_EQ(page.pixel(175, 150), c.right);
        EXPECT_EQ(InkedArea(page).united(QRect(100, 100, 100, 100)), QRect(100, 100, 100, 100));

        // PDF writers may compress colour images lossily: colours within a few units.
        testsupport::TempDir dir;
        const QImage pdfPage = PageThroughPdf(c.image.get(), dir);
        ASSERT_FALSE(pdfPage.isNull());
        EXPECT_TRUE(Near(pdfPage.pixel(125, 150), c.left, 6))
            << std::hex << pdfPage.pixel(125, 150);
        EXPECT_TRUE(Near(pdfPage.pixel(175, 150), c.right, 6))
            << std::hex << pdfPage.pixel(175, 150);

        // The document's image is untouched.
        EXPECT_EQ(c.image->GetBpp(), bpp);
        EXPECT_EQ(c.image->GetTransIndex(), transIndex);
        if (transIndex >= 0) {
            const RGBQUAD now = c.image->GetPaletteColor(static_cast<uint32_t>(transIndex));
            EXPECT_EQ(now.rgbRed, transEntry.rgbRed);
            EXPECT_EQ(now.rgbGreen, transEntry.rgbGreen);
            EXPECT_EQ(now.rgbBlue, transEntry.rgbBlue);
        }
        EXPECT_EQ(c.image->AlphaIsValid(), hadAlpha);
    }
}

} // namespace
