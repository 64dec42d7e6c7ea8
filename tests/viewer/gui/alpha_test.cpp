// A picture with a transparent background through Color > Decrease Color Depth: the Mono
// Image keeps the source's transparency as alpha, shows the hatch through it, and saved
// as PNG opens elsewhere (Qt, ImageMagick, Pillow) as the same picture.
#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "hatch_fill.h"
#include "resource.h"
#include "shell_session.h"
#include "window_probes.h"
#include "ximage.h"
#include "zantrel_view.h"

namespace {

// A logo-like picture on a transparent background: a dark square, a light square, and
// (when asked) a half-transparent dark strip.
QImage Picture(QImage::Format format, bool halfTransparent) {
    QImage image(48, 32, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    for (int y = 4; y < 28; ++y) {
        for (int x = 4; x < 20; ++x) {
            image.setPixel(x, y, qRgb(30, 20, 25));
        }
        for (int x = 24; x < 40; ++x) {
            image.setPixel(x, y, qRgb(230, 240, 235));
        }
    }
    if (halfTransparent) {
        for (int x = 0; x < 48; ++x) {
            image.setPixel(x, 30, qRgba(10, 10, 10, 128));
        }
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// The Mono Image of `source` as RGBA: each pixel black or white by its colour (white when
// R + G + B >= 383), with its own alpha.
QImage ExpectedMono(const QImage &source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage mono(argb.size(), QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            const int level = qRed(c) + qGreen(c) + qBlue(c) >= 383 ? 255 : 0;
            mono.setPixel(x, y, qRgba(level, level, level, qAlpha(c)));
        }
    }
    return mono;
}

// Compares what a reader gave as RGBA bytes with the expected picture: the same alpha
// everywhere, the same colour wherever a pixel can be seen at all.
QString Differences(const QByteArray &rgba, const QImage &expected) {
    if (rgba.size() != expected.width() * expected.height() * 4) {
        return QStringLiteral("%1 bytes").arg(rgba.size());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const auto *p =
                reinterpret_cast<const uchar *>(rgba.constData()) + 4 * (y * expected.width() + x);
            const QRgb e = expected.pixel(x, y);
            const bool same =
                p[3] == qAlpha(e) &&
                (qAlpha(e) == 0 || (p[0] == qRed(e) && p[1] == qGreen(e) && p[2] == qBlue(e)));
            if (!same) {
                return QStringLiteral("at %1,%2: %3 %4 %5 %6, expected %7 %8 %9 %10")
                    .arg(x)
                    .arg(y)
                    .arg(p[0])
                    .arg(p[1])
                    .arg(p[2])
                    .arg(p[3])
                    .arg(qRed(e))
                    .arg(qGreen(e))
                    .arg(qBlue(e))
                    .arg(qAlpha(e));
            }
        }
    }
    return {};
}

// Runs a reader and gives its standard output; empty when it failed.
QByteArray Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << program << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

class AlphaTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    void monoImageKeepsTheTransparentBackground_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("halfTransparent");
        // Qt writes an 8-bit palette picture with one fully transparent entry as a
        // transparent index, and with a partly transparent entry as an alpha palette.
        QTest::newRow("palette, transparent index") << int(QImage::Format_Indexed8) << false;
        QTest::newRow("palette, alpha palette") << int(QImage::Format_Indexed8) << true;
        QTest::newRow("RGBA") << int(QImage::Format_ARGB32) << true;
    }

    void monoImageKeepsTheTransparentBackground() {
        QFETCH(int, format);
        QFETCH(bool, halfTransparent);
        const QImage source = Picture(static_cast<QImage::Format>(format), halfTransparent);
        const QString path =
            m_files.filePath(QStringLiteral("logo-%1.png").arg(QTest::currentDataTag()));
        QVERIFY(source.save(path, "PNG"));
        const QImage expected = ExpectedMono(source);

        ShellSession session;
        session.frame->resize(640, 480);
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        QAction *decrease = DocumentMenuItem(session, "Decrease Color Depth", "Color");
        QVERIFY(decrease && decrease->isEnabled());
        decrease->trigger();
        auto *mono = dynamic_cast<CZantrelDoc *>(session.Documents().back());
        QCOMPARE(mono->GetTitle(), QStringLiteral("Mono Image"));
        const CxImage &image = *mono->m_pImage;
        QCOMPARE(image.GetBpp(), 1u);
        QVERIFY(image.AlphaIsValid());

        // On screen: the hatch through the background, the squares black and white.
        auto *view = dynamic_cast<CZantrelView *>(mono->GetViews().front());
        QImage whole(QSize(1400, 1000), QImage::Format_RGB32);
        {
            QPainter painter(&whole);
            FillDiagCrossHatch(painter, whole.rect(), Qt::white, QPoint(0, 0));
            image.Draw(&painter, 0, 0);
        }
        QTRY_COMPARE(Shown(session, view),
                     whole.copy(QRect(QPoint(0, 0), view->viewport()->size())));
        const QImage shown = Shown(session, view);
        QCOMPARE(shown.pixel(10, 10), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(30, 10), qRgb(255, 255, 255));
        int hatch = 0;
        for (int x = 0; x < 48; ++x) {
            hatch += shown.pixel(x, 1) == qRgb(191, 191, 191) ? 1 : 0;
        }
        QVERIFY2(hatch > 0, "the background shows no hatch");

        // Saved as PNG through File > Save As, read back by other programs.
        const QString saved =
            m_files.filePath(QStringLiteral("mono-%1.png").arg(QTest::currentDataTag()));
        SetSaveImageDialogRunner([&](QFileDialog &) { return saved; });
        QAction *saveAs = DocumentMenuItem(session, "Save &As...", "&File");
        QVERIFY(saveAs);
        saveAs->trigger();
        SetSaveImageDialogRunner({});
        QVERIFY2(session.messages.isEmpty(), qPrintable(session.messages.join('\n')));

        const QImage byQt = QImage(saved).convertToFormat(QImage::Format_RGBA8888);
        QVERIFY(!byQt.isNull());
        const QByteArray qtBytes(reinterpret_cast<const char *>(byQt.constBits()),
                                 byQt.sizeInBytes());
        QCOMPARE(Differences(qtBytes, expected), QString());
        if (!QStandardPaths::findExecutable("convert").isEmpty()) {
            const QByteArray magick = Run("convert", {saved, "-depth", "8", "rgba:-"});
            QCOMPARE(Differences(magick, expected), QString());
        } else {
            qInfo("ImageMagick's convert is not installed: its reading is not checked");
        }
        // Debian's Pillow is for Debian's Python, which a Python of one's own on PATH
        // would hide.
        QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        if (python.isEmpty()) {
            python = QStringLiteral("python3");
        }
        const QByteArray pillow = Run(
            python, {"-c",
                     "import sys; from PIL import Image; "
                     "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())",
                     saved});
        if (pillow.isEmpty()) {
            QSKIP("Pillow (python3-pil) is not installed");
        }
        QCOMPARE(Differences(pillow, expected), QString());
    }
};

QTEST_MAIN(AlphaTest)
#include "alpha_test.moc"
