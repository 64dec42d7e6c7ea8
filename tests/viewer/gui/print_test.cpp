// Printing measured on real output: --print-to a PDF file, turned into pixels at 600 dpi
// with pdftoppm, and the image's place and size read off the page.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "shell_session.h"

namespace {

// The smallest rectangle holding every pixel darker than mid-grey.
QRect DarkArea(const QImage &page) {
    QRect area;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(line[x]) < 128) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;

    // Prints `image` (saved as PNG with `dpi`) to a PDF through the command line and gives
    // the first page at 600 dpi.
    QImage PrintToPdf(const QImage &image, int dpi, int &exitCode) {
        QImage stored = image;
        stored.setDotsPerMeterX(qRound(dpi / 0.0254));
        stored.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString path = m_files.filePath("page.png");
        stored.save(path, "PNG");
        const QString pdf = m_files.filePath("out.pdf");
        QFile::remove(pdf);
        {
            ShellSession session({"--print-to", pdf, path});
            exitCode = session.started ? -1 : session.app->m_nExitCode;
        }
        if (!QFile::exists(pdf)) {
            return {};
        }
        const QString prefix = m_files.filePath("raster");
        QProcess::execute("pdftoppm",
                          {"-r",        "600",  "-f",   "1",           "-l", "1",   "-aa", "no",
                           "-aaVector", "no",   "-png", "-singlefile", "-x", "0",   "-y",  "0",
                           "-W",        "1200", "-H",   "1200",        pdf,  prefix});
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
            QSKIP("pdftoppm (poppler-utils) is not installed");
        }
    }

    void physicalSize_data() {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("300 x 450 at 300 dpi")
            << QSize(300, 450) << 300 << QRect(QPoint(100, 100), QPoint(699, 999));
        QTest::newRow("10 wide at 96 dpi") << QSize(10, 16) << 96 << QRect(100, 100, 62, 100);
        QTest::newRow("16 x 16 at 96 dpi") << QSize(16, 16) << 96 << QRect(100, 100, 100, 100);
    }

    void physicalSize() {
        QFETCH(QSize, pixels);
        QFETCH(int, dpi);
        QFETCH(QRect, expected);
        QImage black(pixels, QImage::Format_RGB32);
        black.fill(Qt::black);
        int exitCode = -1;
        const QImage page = PrintToPdf(black, dpi, exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY(!page.isNull());
        // The rasteriser may blacken the pixel just past the far edges it touches; the
        // corner is exact. The exact extent is checked on an image device below.
        const QRect dark = DarkArea(page);
        QCOMPARE(dark.topLeft(), expected.topLeft());
        QVERIFY2(dark.width() - expected.width() <= 1 && dark.width() >= expected.width(),
                 qPrintable(QString::number(dark.width())));
        QVERIFY2(dark.height() - expected.height() <= 1 && dark.height() >= expected.height(),
                 qPrintable(QString::number(dark.height())));

        // Through the view's printing branch on a 600-dpi image device: exact.
        QImage stored = black;
        stored.setDotsPerMeterX(qRound(dpi / 0.0254));
        stored.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString path = m_files.filePath("direct.png");
        stored.save(path, "PNG");
        ShellSession session;
        CDocument *doc = session.app->OpenDocumentFile(QFile::encodeName(path).constData());
        QVERIFY(doc);
        QImage device(1200, 1200, QImage::Format_RGB32);
        device.fill(Qt::white);
        device.setDotsPerMeterX(23622);
        device.setDotsPerMeterY(23622);
        CDC dc;
        QVERIFY(dc.Attach(&device, QRect(), true));
        CView *view = doc->GetViews().front();
        CPrintInfo info;
        view->OnPrepareDC(&dc, &info);
        view->OnPrint(&dc, &info);
        dc.Detach();
        QCOMPARE(DarkArea(device), expected);
    }

    void transparentAndAlphaPixelsPrintWhite() {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::black);
        for (int y = 0; y < 40; ++y) {
            for (int x = 20; x < 40; ++x) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0)); // fully transparent half
            }
        }
        int exitCode = -1;
        const QImage page = PrintToPdf(image, 96, exitCode);
        QCOMPARE(exitCode, 0);
        // 40 pixels at 96 dpi are 250 printer pixels; the transparent half is white.
        const QRect dark = DarkArea(page);
        QCOMPARE(dark.topLeft(), QPoint(100, 100));
        QVERIFY(dark.width() <= 126 && dark.height() <= 251);
    }

    void unwritablePdfFailsWithAMessage() {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QString path = m_files.filePath("small.png");
        image.save(path, "PNG");
        const QString pdf = m_files.filePath("no/such/folder/out.pdf");
        ShellSession session({"--print-to", pdf, path});
        QVERIFY(!session.started);
        QCOMPARE(session.app->m_nExitCode, 1);
        QCOMPARE(session.messages.size(), 1);
        QVERIFY(session.messages.front().contains("out.pdf"));
    }

    void unknownPrinterFailsWithAMessage() {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QString path = m_files.filePath("small.png");
        image.save(path, "PNG");
        ShellSession session({"--print-to", "no-such-printer-here", path});
        QVERIFY(!session.started);
        QCOMPARE(session.app->m_nExitCode, 1);
        QCOMPARE(session.messages.size(), 1);
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
