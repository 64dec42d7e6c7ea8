// Printing measured on real output: --print-to a PDF file, turned into pixels at 600 dpi
// with pdftoppm, and the image's place and size read off the page.
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "resource.h"
#include "shell_session.h"
#include "ximage.h"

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

// Rasterises the first page of `pdf` at 600 dpi, its top-left 1200 x 1200 pixels.
QImage PdfPage(const QString &pdf, const QString &prefix) {
    QProcess::execute("pdftoppm",
                      {"-r",        "600",  "-f",   "1",           "-l", "1",   "-aa", "no",
                       "-aaVector", "no",   "-png", "-singlefile", "-x", "0",   "-y",  "0",
                       "-W",        "1200", "-H",   "1200",        pdf,  prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// The view's printing branch on a 600-dpi image device.
QImage PrintedOnDevice(CDocument *doc) {
    QImage device(1200, 1200, QImage::Format_RGB32);
    device.fill(Qt::white);
    device.setDotsPerMeterX(23622);
    device.setDotsPerMeterY(23622);
    CDC dc;
    if (!dc.Attach(&device, QRect(), true)) {
        return {};
    }
    CView *view = doc->GetViews().front();
    CPrintInfo info;
    view->OnPrepareDC(&dc, &info);
    view->OnPrint(&dc, &info);
    dc.Detach();
    return device;
}

// Within one printer pixel of `expected` on every side: the device rounds the stretched
// edges.
bool CloseTo(const QRect &dark, const QRect &expected) {
    return std::abs(dark.left() - expected.left()) <= 1 &&
           std::abs(dark.top() - expected.top()) <= 1 &&
           std::abs(dark.right() - expected.right()) <= 1 &&
           std::abs(dark.bottom() - expected.bottom()) <= 1;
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
        return PdfPage(pdf, m_files.filePath("raster"));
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

    // A page one inch square at its own resolution, a black square over its middle half:
    // Remove Borders keeps the square, and its result prints and saves at the source's
    // resolution, since the library's result states none.
    void removeBordersResultKeepsTheSourceResolution_data() {
        QTest::addColumn<int>("xDpi");
        QTest::addColumn<int>("yDpi");
        QTest::newRow("72 dpi") << 72 << 72;
        QTest::newRow("150 dpi") << 150 << 150;
        QTest::newRow("300 dpi") << 300 << 300;
        QTest::newRow("600 dpi") << 600 << 600;
        QTest::newRow("300 x 150 dpi") << 300 << 150;
    }

    void removeBordersResultKeepsTheSourceResolution() {
        QFETCH(int, xDpi);
        QFETCH(int, yDpi);
        QImage page(xDpi, yDpi, QImage::Format_Mono);
        page.fill(1); // white in Qt's default mono table
        const QRect square(QPoint(xDpi / 4, yDpi / 4), QPoint(xDpi * 3 / 4 - 1, yDpi * 3 / 4 - 1));
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                page.setPixel(x, y, 0);
            }
        }
        page.setDotsPerMeterX(qRound(xDpi / 0.0254));
        page.setDotsPerMeterY(qRound(yDpi / 0.0254));
        const QString path = m_files.filePath(QStringLiteral("page-%1x%2.png").arg(xDpi).arg(yDpi));
        QVERIFY(page.save(path, "PNG"));

        ShellSession session;
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        QVERIFY(session.frame->IsCommandEnabled(ID_REMOVE_BORDERS));
        QVERIFY(session.frame->SendCommand(ID_REMOVE_BORDERS));
        auto *result = dynamic_cast<CZantrelDoc *>(session.Documents().back());
        QCOMPARE(result->GetTitle(), QStringLiteral("Remove borders image"));
        QCOMPARE(result->m_pImage->GetXDPI(), xDpi);
        QCOMPARE(result->m_pImage->GetYDPI(), yDpi);

        // An inch is 600 printer pixels: the square covers about the middle half of it.
        const auto printed = [](int pixel, int dpi) { return 100 + pixel * 600 / dpi; };
        const QRect expected(
            QPoint(printed(square.left(), xDpi), printed(square.top(), yDpi)),
            QPoint(printed(square.right() + 1, xDpi) - 1, printed(square.bottom() + 1, yDpi) - 1));
        const QRect onDevice = DarkArea(PrintedOnDevice(result));
        QVERIFY2(CloseTo(onDevice, expected), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(onDevice.x())
                                                             .arg(onDevice.y())
                                                             .arg(onDevice.width())
                                                             .arg(onDevice.height())));

        // Through the print loop into a PDF, read back.
        const QString pdf = m_files.filePath("result.pdf");
        QFile::remove(pdf);
        session.app->m_strPrinterName = pdf;
        QVERIFY(session.frame->SendCommand(ID_FILE_PRINT_DIRECT));
        QVERIFY(session.messages.isEmpty());
        const QRect inPdf = DarkArea(PdfPage(pdf, m_files.filePath("result-raster")));
        QVERIFY2(CloseTo(inPdf, expected), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                          .arg(inPdf.x())
                                                          .arg(inPdf.y())
                                                          .arg(inPdf.width())
                                                          .arg(inPdf.height())));

        // Save As writes the same resolution, read back by the imaging layer.
        const QString saved = m_files.filePath("result.tif");
        QVERIFY(result->OnSaveDocument(QFile::encodeName(saved).constData()));
        const CxImage reread(QFile::encodeName(saved).constData(), CXIMAGE_FORMAT_TIF);
        QVERIFY(reread.IsValid());
        QCOMPARE(reread.GetXDPI(), xDpi);
        QCOMPARE(reread.GetYDPI(), yDpi);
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

    // The installed program's print switches where nobody can answer a box: on the
    // offscreen platform (chosen on the command line or in the environment) and with no
    // display at all. Every failure ends the program with status 1 and its reason on
    // standard error; a PDF is written without a display.
    void commandLinePrintingWithoutAScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        const QString image = m_files.filePath("cmdline.png");
        const QString text = m_files.filePath("notes.png");
        const QString missing = m_files.filePath("missing.png");
        const QString pdf = m_files.filePath("cmdline.pdf");
        const QString noFolder = m_files.filePath("no/such/folder/out.pdf");
        const QString folder = m_files.filePath("folder.pdf");
        const struct {
            const char *name;
            QStringList arguments;
            int status;
            QString reason;
        } cases[] = {
            {"PDF written", {"--print-to", pdf, image}, 0, QString()},
            {"missing folder", {"--print-to", noFolder, image}, 1, "No such file or directory"},
            {"folder in the way", {"--print-to", folder, image}, 1, "Is a directory"},
            {"unknown printer",
             {"--print-to", "no-such-printer-here", image},
             1,
             "no printer named"},
            {"missing file", {"--print-to", pdf, missing}, 1, "No such file or directory"},
            {"not an image", {"--print-to", pdf, text}, 1, "Not a PNG file"},
            {"no extension",
             {"--print-to", pdf, m_files.filePath("noextension")},
             1,
             "could not be opened as an image"},
        };
        for (const QString screen : {"-platform offscreen", "QT_QPA_PLATFORM=offscreen", "none"}) {
            for (const auto &c : cases) {
                QTest::addRow("%s, %s", qPrintable(screen), c.name)
                    << screen << c.arguments << c.status << c.reason;
            }
        }
        QTest::addRow("none, no default printer")
            << "none" << QStringList{"--print", image} << 1 << "no default printer";
    }

    void commandLinePrintingWithoutAScreen() {
        QFETCH(QString, screen);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, reason);
        if (arguments.constFirst() == "--print" && !QPrinterInfo::defaultPrinter().isNull()) {
            QSKIP("this machine has a default printer");
        }
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(m_files.filePath("cmdline.png"), "PNG"));
        QFile text(m_files.filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("just some words\n") > 0);
        text.close();
        QFile noExtension(m_files.filePath("noextension"));
        QVERIFY(noExtension.open(QIODevice::WriteOnly) && noExtension.write("x") > 0);
        noExtension.close();
        QDir(m_files.path()).mkpath("folder.pdf");
        QFile::remove(m_files.filePath("cmdline.pdf"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("XDG_CONFIG_HOME", m_settings.path());
        if (screen == "-platform offscreen") {
            arguments = QStringList{"-platform", "offscreen"} + arguments;
            environment.insert("DISPLAY", ":97"); // a display that is not there is not used
        } else if (screen == "QT_QPA_PLATFORM=offscreen") {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        }
        QProcess viewer;
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(TRIMORA_BINARY_DIR "/viewer/TrimoraDemo"), arguments);
        QVERIFY(viewer.waitForStarted());
        QVERIFY2(viewer.waitForFinished(60000), "the program did not end");
        const QString errors = QString::fromLocal8Bit(viewer.readAllStandardError());
        QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
        QVERIFY2(viewer.exitCode() == status, qPrintable(errors));
        if (status == 0) {
            QVERIFY(QFileInfo(m_files.filePath("cmdline.pdf")).size() > 0);
            const QRect dark = DarkArea(
                PdfPage(m_files.filePath("cmdline.pdf"), m_files.filePath("cmdline-raster")));
            QCOMPARE(dark.topLeft(), QPoint(100, 100));
        } else {
            QVERIFY2(errors.contains(reason, Qt::CaseInsensitive), qPrintable(errors));
        }
    }

    // A 1-bit page goes into the PDF as a 1-bit image without JPEG, whichever way round its
    // colour table is: a 1-bit PNG (black at 0), and the library's result of the sample
    // A4 scan (white at 0) as the Remove Borders window prints it.
    void oneBitPagesGoIntoThePdfAtOneBit_data() {
        QTest::addColumn<bool>("removeBorders");
        QTest::newRow("1-bit PNG, black at 0") << false;
        QTest::newRow("Remove borders image, white at 0") << true;
    }

    void oneBitPagesGoIntoThePdfAtOneBit() {
        QFETCH(bool, removeBorders);
        if (QStandardPaths::findExecutable("pdfimages").isEmpty()) {
            QSKIP("pdfimages (poppler-utils) is not installed");
        }
        const QString sample = QStringLiteral(TRIMORA_SOURCE_DIR "/samples/scan-a4-300dpi.bmp");
        QString path = sample;
        if (!removeBorders) {
            QImage page(QSize(400, 300), QImage::Format_Mono);
            page.fill(1);
            for (int y = 50; y < 250; y += 4) {
                for (int x = 50; x < 350; ++x) {
                    page.setPixel(x, y, 0);
                }
            }
            page.setDotsPerMeterX(11811); // 300 dpi
            page.setDotsPerMeterY(11811);
            path = m_files.filePath("one-bit.png");
            QVERIFY(page.save(path, "PNG"));
        }
        ShellSession session;
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        if (removeBorders) {
            QVERIFY(session.frame->SendCommand(ID_REMOVE_BORDERS));
            QCOMPARE(session.Documents().back()->GetTitle(),
                     QStringLiteral("Remove borders image"));
        }
        const auto *doc = dynamic_cast<CZantrelDoc *>(session.Documents().back());
        QCOMPARE(doc->m_pImage->GetBpp(), 1u);
        const QString pdf = m_files.filePath("one-bit.pdf");
        QFile::remove(pdf);
        session.app->m_strPrinterName = pdf;
        QVERIFY(session.frame->SendCommand(ID_FILE_PRINT_DIRECT));
        QVERIFY2(session.messages.isEmpty(), qPrintable(session.messages.join('\n')));

        QProcess list;
        list.start("pdfimages", {"-list", pdf});
        QVERIFY(list.waitForFinished(60000));
        const QStringList lines =
            QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // A heading, a rule, then one line per image: page num type width height color
        // comp bpc enc ...
        QCOMPARE(lines.size(), 3);
        const QStringList image = lines[2].split(' ', Qt::SkipEmptyParts);
        QCOMPARE(image.value(3).toUInt(), doc->m_pImage->GetWidth());
        QCOMPARE(image.value(4).toUInt(), doc->m_pImage->GetHeight());
        QCOMPARE(image.value(7), QStringLiteral("1"));
        QVERIFY2(image.value(8) != "jpeg" && image.value(8) != "jpx", qPrintable(lines[2]));
        qInfo("%s: %lld bytes", qPrintable(QTest::currentDataTag()), QFileInfo(pdf).size());
    }

    // A PDF that cannot be written in full (here a small file system that fills up) ends
    // the command line with status 1 and the system's reason, and leaves no file under
    // the name: none where there was none, the old one unchanged where there was one.
    void fullDiskLeavesNoPdf_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file there before") << true;
    }

    void fullDiskLeavesNoPdf() {
        QFETCH(bool, existing);
        if (::geteuid() != 0) {
            QSKIP("mounting a small file system needs root");
        }
        const QString disk = m_files.filePath(QStringLiteral("small-disk-%1").arg(existing));
        QVERIFY(QDir().mkpath(disk));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs", disk}) != 0) {
            QSKIP("cannot mount a small tmpfs here");
        }
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });
        // Noise does not compress: its page is far larger than the file system.
        QImage noise(900, 900, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                noise.setPixel(x, y, seed >> 8);
            }
        }
        const QString image = m_files.filePath("noise.png");
        QVERIFY(noise.save(image, "PNG"));
        const QString pdf = disk + "/out.pdf";
        if (existing) {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("%PDF-1.4 an older print\n") > 0);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", m_settings.path());
        QProcess viewer;
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(TRIMORA_BINARY_DIR "/viewer/TrimoraDemo"),
                     {"--print-to", pdf, image});
        QVERIFY(viewer.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(viewer.readAllStandardError());
        QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
        QVERIFY2(viewer.exitCode() == 1, qPrintable(errors));
        QVERIFY2(errors.contains("No space left on device"), qPrintable(errors));
        QVERIFY2(errors.contains("out.pdf"), qPrintable(errors));
        const QStringList left = QDir(disk).entryList(QDir::Files | QDir::Hidden);
        if (existing) {
            QCOMPARE(left, QStringList{"out.pdf"});
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("%PDF-1.4 an older print\n"));
        } else {
            QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        }
    }

    // Ctrl+P, then the print dialog's "Print to File (PDF)": the PDF is written whole
    // through the same checked path, with the page where the command line puts it.
    void printDialogPrintsToAFile() {
        QImage black(96, 48, QImage::Format_RGB32);
        black.fill(Qt::black);
        const QString path = m_files.filePath("dialog.png");
        QVERIFY(black.save(path, "PNG"));
        const QString pdf = m_files.filePath("dialog.pdf");
        QFile::remove(pdf);
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        QWidget *view = session.ActiveChild()->widget();
        view->setFocus();

        // The dialog is modal: it is answered from inside its own event loop.
        bool answered = false;
        QString problem;
        std::function<void()> answer = [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                QTimer::singleShot(20, answer);
                return;
            }
            auto *printers = dialog->findChild<QComboBox *>("printers");
            auto *file = dialog->findChild<QLineEdit *>("filename");
            const int toFile = printers ? printers->findText("Print to File (PDF)") : -1;
            if (toFile < 0 || file == nullptr) {
                problem = "the dialog offers no printing to a file";
                dialog->reject();
                return;
            }
            printers->setCurrentIndex(toFile);
            file->setText(pdf);
            answered = true;
            dialog->accept();
        };
        QTimer::singleShot(0, answer);
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(answered || !problem.isEmpty());
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY2(session.messages.isEmpty(), qPrintable(session.messages.join('\n')));
        QStringList hidden =
            QDir(m_files.path()).entryList({".dialog.pdf*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(' ')));
        const QRect dark = DarkArea(PdfPage(pdf, m_files.filePath("dialog-raster")));
        QVERIFY(!dark.isEmpty());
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
        // The message says why, in the system's words.
        QVERIFY2(session.messages.front().contains("No such file or directory"),
                 qPrintable(session.messages.front()));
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
