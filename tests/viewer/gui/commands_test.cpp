// The two processing commands through the GUI: when they are enabled, what their result
// windows hold, and the path a user takes from a colour scan to a cleaned page.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "resource.h"
#include "shell_session.h"
#include "trimora.h"
#include "ximage.h"

namespace {

// A 24-bit scan: light page with dark bands along the left and top edges.
QImage ColourScan() {
    QImage image(120, 90, QImage::Format_RGB888);
    image.fill(QColor(235, 230, 220));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x < 20 || y < 18) {
                image.setPixelColor(x, y, QColor(30, 25, 40));
            }
        }
    }
    for (int x = 40; x < 90; ++x) {
        image.setPixelColor(x, 50, QColor(10, 10, 10)); // a line of text stays
    }
    return image;
}

CZantrelDoc *Open(ShellSession &session, const QString &path) {
    return dynamic_cast<CZantrelDoc *>(
        session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    QString m_colour;
    QString m_mono;

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_colour = m_files.filePath("scan.png");
        QVERIFY(ColourScan().save(m_colour, "PNG"));
        m_mono = m_files.filePath("scan-mono.png");
        QVERIFY(ColourScan().convertToFormat(QImage::Format_Mono).save(m_mono, "PNG"));
    }

    void enabledByDepth_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("decrease");
        QTest::addColumn<bool>("remove");
        QTest::newRow("24-bit") << m_colour << true << false;
        QTest::newRow("1-bit") << m_mono << false << true;
        QTest::newRow("empty document") << QString() << false << false;
    }

    void enabledByDepth() {
        QFETCH(QString, file);
        QFETCH(bool, decrease);
        QFETCH(bool, remove);
        ShellSession session;
        if (file.isEmpty()) {
            session.frame->SendCommand(ID_FILE_NEW);
        } else {
            QVERIFY(Open(session, file));
        }
        QCOMPARE(session.frame->IsCommandEnabled(ID_DECREASE_COLOR_DEPTH), decrease);
        QCOMPARE(session.frame->IsCommandEnabled(ID_REMOVE_BORDERS), remove);
    }

    void fromColourScanToCleanPage() {
        ShellSession session;
        CZantrelDoc *source = Open(session, m_colour);
        QVERIFY(source);
        const QImage before = ColourScan();

        QVERIFY(session.frame->SendCommand(ID_DECREASE_COLOR_DEPTH));
        auto *mono = dynamic_cast<CZantrelDoc *>(session.Documents().back());
        QCOMPARE(mono->GetTitle(), QStringLiteral("Mono Image"));
        QCOMPARE(mono->m_pImage->GetBpp(), 1u);
        QVERIFY(!session.frame->IsCommandEnabled(ID_DECREASE_COLOR_DEPTH));
        QVERIFY(session.frame->IsCommandEnabled(ID_REMOVE_BORDERS));

        QVERIFY(session.frame->SendCommand(ID_REMOVE_BORDERS));
        auto *clean = dynamic_cast<CZantrelDoc *>(session.Documents().back());
        QCOMPARE(clean->GetTitle(), QStringLiteral("Remove borders image"));
        QCOMPARE(session.Documents().size(), size_t{3});

        // The library run directly on the Mono Image's bits gives the same picture.
        HGLOBAL dib = mono->m_pImage->CopyToHandle();
        TR_Context *context = TR_Init();
        QCOMPARE(TR_Run(context, dib, 0), TR_OK);
        HGLOBAL result = TR_GetRemoveBordersImage(context);
        CxImage direct;
        QVERIFY(direct.CreateFromHANDLE(result));
        TR_DestroyRemoveBordersImage(result);
        TR_Done(context);
        GlobalFree(dib);
        const CxImage &shown = *clean->m_pImage;
        QCOMPARE(shown.GetWidth(), direct.GetWidth());
        QCOMPARE(shown.GetHeight(), direct.GetHeight());
        QCOMPARE(shown.GetPaletteColor(0).rgbRed, uint8_t(255)); // white, black
        QCOMPARE(shown.GetPaletteColor(1).rgbRed, uint8_t(0));
        QCOMPARE(shown.GetXDPI(), 96);
        for (uint32_t y = 0; y < shown.GetHeight(); ++y) {
            QCOMPARE(std::memcmp(shown.GetRow(y), direct.GetRow(y), (shown.GetWidth() + 7) / 8), 0);
        }
        // The bands are gone, the line of text is not.
        QCOMPARE(shown.GetPixelColor(5, 5).rgbRed, uint8_t(255));
        QCOMPARE(shown.GetPixelColor(60, 50).rgbRed, uint8_t(0));

        // The source is as it was.
        for (int y = 0; y < before.height(); y += 7) {
            for (int x = 0; x < before.width(); x += 5) {
                QCOMPARE(source->m_pImage->GetPixelColor(x, y).rgbRed,
                         uint8_t(before.pixelColor(x, y).red()));
            }
        }
    }

    void eachUseOpensAnotherWindowOfTheSameTitle() {
        ShellSession session;
        QVERIFY(Open(session, m_mono));
        QVERIFY(session.frame->SendCommand(ID_REMOVE_BORDERS));
        session.frame->MDIActivate(session.frame->GetChildFrames().front());
        QVERIFY(session.frame->SendCommand(ID_REMOVE_BORDERS));
        QCOMPARE(session.Documents().size(), size_t{3});
        QCOMPARE(session.Documents()[1]->GetTitle(), QStringLiteral("Remove borders image"));
        QCOMPARE(session.Documents()[2]->GetTitle(), QStringLiteral("Remove borders image"));
    }

    void smallImageComesBackWhite() {
        QImage tiny(15, 40, QImage::Format_Mono);
        tiny.fill(0);
        const QString path = m_files.filePath("tiny.png");
        QVERIFY(tiny.save(path, "PNG"));
        ShellSession session;
        QVERIFY(Open(session, path));
        QVERIFY(session.frame->SendCommand(ID_REMOVE_BORDERS));
        const CxImage &result = *dynamic_cast<CZantrelDoc *>(session.Documents().back())->m_pImage;
        for (uint32_t y = 0; y < result.GetHeight(); ++y) {
            for (uint32_t x = 0; x < result.GetWidth(); ++x) {
                QCOMPARE(result.GetPixelColor(x, y).rgbRed, uint8_t(255));
            }
        }
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
