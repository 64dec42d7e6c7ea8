// Clean Page and Show Removed through the menus on real scans: when they are enabled,
// that they run off the GUI thread under the wait cursor with a status-bar message, what
// their windows hold (the batch tool's page steps, the source's resolution), that the
// source stays as it was, and that a second command while one runs is refused.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "page_pipeline.h"
#include "page_preparation.h"
#include "resource.h"
#include "shell_session.h"
#include "window_probes.h"
#include "ximage.h"

namespace {

const QString kBinding =
    QStringLiteral(TRIMORA_TESTDATA_DIR "/scans-leptonica/binding-example.45.jpg");
const QString kA4 = QStringLiteral(TRIMORA_SOURCE_DIR "/samples/scan-a4-300dpi.bmp");

// A bare clone has no third-party scans beside it: the cases that need one are skipped.
#define SKIP_WITHOUT(file)                                                                         \
    do {                                                                                           \
        if (!(file).isEmpty() && !QFile::exists(file))                                             \
            QSKIP(qPrintable(QStringLiteral("test data not present: ") + (file)));                 \
    } while (0)

CZantrelDoc *Open(ShellSession &session, const QString &path) {
    return dynamic_cast<CZantrelDoc *>(
        session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
}

CZantrelDoc *Last(ShellSession &session) {
    return dynamic_cast<CZantrelDoc *>(session.Documents().back());
}

// The page as `trimora clean` makes it with its default settings.
std::unique_ptr<CxImage> CleanedAsTheBatchToolDoes(const QString &path) {
    CxImage page(QFile::encodeName(path).constData(), CXIMAGE_FORMAT_UNKNOWN);
    return CleanedAsTheBatchToolDoes(page);
}

std::vector<uint8_t> Pixels(const CxImage &image) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y);
            pixels.push_back(static_cast<uint8_t>((c.rgbRed + c.rgbGreen + c.rgbBlue) / 3));
        }
    }
    return pixels;
}

// Dark pixels within `margin` of any edge.
int DarkNearEdges(const CxImage &image, uint32_t margin) {
    int dark = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            const bool edge = x < margin || y < margin || x >= image.GetWidth() - margin ||
                              y >= image.GetHeight() - margin;
            const RGBQUAD c = image.GetPixelColor(x, y);
            dark += edge && c.rgbRed + c.rgbGreen + c.rgbBlue < 383 ? 1 : 0;
        }
    }
    return dark;
}

} // namespace

class CleanPageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(QFile::exists(kA4));
    }

    void enabledForAnyImage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("grey JPEG") << kBinding << true;
        QTest::newRow("1-bit BMP") << kA4 << true;
        QTest::newRow("empty document") << QString() << false;
    }

    void enabledForAnyImage() {
        QFETCH(QString, file);
        QFETCH(bool, enabled);
        SKIP_WITHOUT(file);
        ShellSession session;
        if (file.isEmpty()) {
            session.frame->SendCommand(ID_FILE_NEW);
        } else {
            QVERIFY(Open(session, file));
        }
        for (const QString text : {"Clean Page", "Show Removed"}) {
            QAction *item = DocumentMenuItem(session, text, "Remove Borders");
            QVERIFY(item);
            QCOMPARE(item->isEnabled(), enabled);
        }
    }

    // The window holds the batch tool's page at the source's resolution; while the steps
    // run the GUI thread is free, under the wait cursor with a message.
    void cleanPageOpensTheCleanedPage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("dpi");
        QTest::newRow("book on black, grey, 45 dpi") << kBinding << 45;
        QTest::newRow("A4 scan, 1 bit, 300 dpi") << kA4 << 300;
    }

    void cleanPageOpensTheCleanedPage() {
        QFETCH(QString, file);
        QFETCH(int, dpi);
        SKIP_WITHOUT(file);
        ShellSession session;
        session.frame->show();
        CZantrelDoc *source = Open(session, file);
        QVERIFY(source);
        const std::vector<uint8_t> before = Pixels(*source->m_pImage);

        DocumentMenuItem(session, "Clean Page", "Remove Borders")->trigger();
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(session.frame->GetMessageText().startsWith("Cleaning the page"));
        QTRY_COMPARE_WITH_TIMEOUT(session.Documents().size(), size_t{2}, 120000);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(session.frame->GetMessageText(), QStringLiteral("Ready"));
        QVERIFY(session.messages.isEmpty());

        CZantrelDoc *cleaned = Last(session);
        QCOMPARE(cleaned->GetTitle(), QStringLiteral("Cleaned page"));
        QCOMPARE(session.ActiveChild()->GetActiveDocument(), cleaned);
        const CxImage &page = *cleaned->m_pImage;
        QCOMPARE(page.GetBpp(), 1u);
        QCOMPARE(page.GetXDPI(), dpi);
        QCOMPARE(page.GetYDPI(), dpi);
        const auto expected = CleanedAsTheBatchToolDoes(file);
        QVERIFY(expected);
        QCOMPARE(page.GetWidth(), expected->GetWidth());
        QCOMPARE(page.GetHeight(), expected->GetHeight());
        QVERIFY(Pixels(page) == Pixels(*expected));
        // The dark surround is gone from the edges of the page.
        QCOMPARE(DarkNearEdges(page, 5), 0);
        QVERIFY(DarkNearEdges(*source->m_pImage, 5) > 0);
        // The source is as it was.
        QVERIFY(Pixels(*source->m_pImage) == before);
    }

    void showRemovedOpensThePictureOfWhatWent() {
        SKIP_WITHOUT(kBinding);
        ShellSession session;
        QVERIFY(Open(session, kBinding));
        DocumentMenuItem(session, "Show Removed", "Remove Borders")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(session.Documents().size(), size_t{2}, 120000);
        CZantrelDoc *removed = Last(session);
        QCOMPARE(removed->GetTitle(), QStringLiteral("Removed"));
        const CxImage &picture = *removed->m_pImage;
        QVERIFY(picture.IsValid());
        int red = 0;
        for (uint32_t y = 0; y < picture.GetHeight(); ++y) {
            for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
                const RGBQUAD c = picture.GetPixelColor(x, y);
                red += c.rgbRed > 150 && c.rgbGreen < 100 && c.rgbBlue < 100 ? 1 : 0;
            }
        }
        // The black surround of the book went: a good share of the picture is red.
        QVERIFY2(red > static_cast<int>(picture.GetWidth() * picture.GetHeight() / 10),
                 qPrintable(QString::number(red)));
    }

    // Pixel for pixel at the source's size and resolution: every pixel the batch tool keeps
    // dark is black, every other dark pixel of the source red, all else white.
    void showRemovedIsFullSizeAtTheSourceResolution() {
        ShellSession session;
        CZantrelDoc *source = Open(session, kA4);
        QVERIFY(source);
        DocumentMenuItem(session, "Show Removed", "Remove Borders")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(session.Documents().size(), size_t{2}, 120000);
        CZantrelDoc *removed = Last(session);
        QCOMPARE(removed->GetTitle(), QStringLiteral("Removed"));
        const CxImage &picture = *removed->m_pImage;
        const CxImage &page = *source->m_pImage;
        QCOMPARE(picture.GetWidth(), page.GetWidth());
        QCOMPARE(picture.GetHeight(), page.GetHeight());
        QCOMPARE(picture.GetXDPI(), page.GetXDPI());
        QCOMPARE(picture.GetYDPI(), page.GetYDPI());
        QCOMPARE(picture.GetXDPI(), 300);

        const std::unique_ptr<CxImage> cleaned = CleanedAsTheBatchToolDoes(kA4);
        QVERIFY(cleaned);
        const auto dark = [](RGBQUAD c) { return c.rgbRed + c.rgbGreen + c.rgbBlue < 383; };
        int red = 0;
        for (uint32_t y = 0; y < page.GetHeight(); ++y) {
            for (uint32_t x = 0; x < page.GetWidth(); ++x) {
                const RGBQUAD shown = picture.GetPixelColor(x, y);
                const bool kept = dark(cleaned->GetPixelColor(x, y));
                const bool wasDark = dark(page.GetPixelColor(x, y));
                const RGBQUAD expected = kept      ? MakeRGBQuad(0, 0, 0)
                                         : wasDark ? MakeRGBQuad(255, 0, 0)
                                                   : MakeRGBQuad(255, 255, 255);
                if (shown.rgbRed != expected.rgbRed || shown.rgbGreen != expected.rgbGreen ||
                    shown.rgbBlue != expected.rgbBlue) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
                }
                red += !kept && wasDark ? 1 : 0;
            }
        }
        QVERIFY(red > 0);
    }

    // A second command while one runs is refused with a message; the first still ends in
    // its window, and afterwards the commands work again.
    void secondCommandWhileOneRunsIsRefused() {
        ShellSession session;
        QVERIFY(Open(session, kA4));
        DocumentMenuItem(session, "Clean Page", "Remove Borders")->trigger();
        DocumentMenuItem(session, "Show Removed", "Remove Borders")->trigger();
        QCOMPARE(session.messages.size(), 1);
        QVERIFY(session.messages.front().contains("already"));
        QTRY_COMPARE_WITH_TIMEOUT(session.Documents().size(), size_t{2}, 120000);
        QCOMPARE(Last(session)->GetTitle(), QStringLiteral("Cleaned page"));

        session.frame->MDIActivate(session.frame->GetChildFrames().front());
        DocumentMenuItem(session, "Show Removed", "Remove Borders")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(session.Documents().size(), size_t{3}, 120000);
        QCOMPARE(Last(session)->GetTitle(), QStringLiteral("Removed"));
        QCOMPARE(session.messages.size(), 1);
    }
};

QTEST_MAIN(CleanPageTest)
#include "clean_page_test.moc"
