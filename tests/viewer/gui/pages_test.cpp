// Documents of pages on the offscreen platform: multi-page TIFFs and scanned PDFs made in
// the test (the project's TIFF writer, img2pdf, qpdf), opened from the command line, a
// drop, the recent-file list and the Open dialog; Next Page and Previous Page through the
// keys and the View menu, greyed at the ends; the page in the status bar; every command
// acting on the page shown, a PDF page's commands on the scan the batch tool cleans; and
// the batch tool's words for the PDFs it refuses.
#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "../../pdf/pdf_fixtures.h"
#include "image_writer.h"
#include "open_image_dialog.h"
#include "page_pipeline.h"
#include "page_preparation.h"
#include "resource.h"
#include "scanned_document.h"
#include "shell_session.h"
#include "window_probes.h"
#include "ximage.h"

namespace {

// Pages told apart by their width; all 300 dpi and 800 pixels high.
constexpr uint32_t kHeight = 800;
uint32_t PageWidth(int page) {
    return 560 + 40 * static_cast<uint32_t>(page);
}

// A scan: paper with a dark band down its left edge and a few lines of "type". 1 bit, or
// 8-bit grey.
std::unique_ptr<CxImage> Scan(uint32_t width, uint32_t bpp) {
    auto image = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    image->Create(width, kHeight, bpp, CXIMAGE_FORMAT_UNKNOWN);
    const uint8_t paper = bpp == 1 ? 1 : 230;
    const uint8_t ink = bpp == 1 ? 0 : 25;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool band = x < 40;
            const bool type = y >= 200 && y < 600 && (y / 12) % 3 == 0 && x >= 120 &&
                              x < width - 100 && (x / 7) % 4 != 0;
            image->SetPixelIndex(x, y, band || type ? ink : paper);
        }
    }
    image->SetXDPI(300);
    image->SetYDPI(300);
    return image;
}

bool SamePixels(const CxImage &a, const CxImage &b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        return false;
    }
    for (uint32_t y = 0; y < a.GetHeight(); ++y) {
        for (uint32_t x = 0; x < a.GetWidth(); ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y);
            const RGBQUAD q = b.GetPixelColor(x, y);
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue) {
                return false;
            }
        }
    }
    return true;
}

CZantrelDoc *Doc(CDocument *doc) {
    return dynamic_cast<CZantrelDoc *>(doc);
}

QString Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(process.readAll());
    }
    return {};
}

} // namespace

class PagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    QString m_tiff; // three 1-bit pages
    QString m_pdf;  // page 1 a 1-bit scan, page 2 a grey one, page 3 a 1-bit one
    std::vector<std::unique_ptr<CxImage>> m_pdfScans;

    QString Path(const QString &name) const { return m_files.filePath(name); }

    CZantrelDoc *Open(ShellSession &session, const QString &path) {
        return Doc(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
    }

    // Key presses go to the main window's shortcuts, as a user's do.
    void Keys(ShellSession &session, const char *keys) {
        QTest::keySequence(session.frame, QKeySequence(QString::fromLatin1(keys)));
    }

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        if (QStandardPaths::findExecutable("img2pdf").isEmpty() ||
            QStandardPaths::findExecutable("qpdf").isEmpty()) {
            QSKIP("img2pdf and qpdf are needed to make the test's PDFs");
        }
        std::string error;
        m_tiff = Path("three.tif");
        imaging::MultiPageTiffWriter writer;
        QVERIFY(writer.Open(QFile::encodeName(m_tiff).toStdString(), error));
        for (int page = 0; page < 3; ++page) {
            QVERIFY(writer.AddPage(*Scan(PageWidth(page), 1), error));
        }
        QVERIFY2(writer.Commit(error), error.c_str());

        QStringList pages;
        for (int page = 0; page < 3; ++page) {
            m_pdfScans.push_back(Scan(PageWidth(page), page == 1 ? 8 : 1));
            pages << Path(QStringLiteral("scan%1.%2").arg(page).arg(page == 1 ? "png" : "tif"));
            QVERIFY(imaging::SaveImage(*m_pdfScans.back(),
                                       QFile::encodeName(pages.back()).toStdString(), error));
        }
        m_pdf = Path("book.pdf");
        const QString made = Run("img2pdf", QStringList{"-o", m_pdf} + pages);
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }

    // The pages of either kind of document, one after another through the keys and the
    // menu, greyed at the ends; the window keeps its size.
    void nextAndPreviousPage_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("multi-page TIFF") << QStringLiteral("three.tif");
        QTest::newRow("scanned PDF") << QStringLiteral("book.pdf");
    }

    void nextAndPreviousPage() {
        QFETCH(QString, file);
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        CZantrelDoc *doc = Open(session, Path(file));
        QVERIFY(doc);
        QCOMPARE(doc->GetPageCount(), 3u);
        QWidget *child = session.ActiveChild();
        const QSize windowSize = child->size();
        const auto shownWidth = [doc] { return doc->m_pImage->GetWidth(); };

        QCOMPARE(shownWidth(), PageWidth(0));
        QTRY_COMPARE(StatusPaneText(session, 4), QStringLiteral("Page 1 of 3"));
        QVERIFY(!DocumentMenuItem(session, "Previous Page")->isEnabled());
        QVERIFY(DocumentMenuItem(session, "Next Page")->isEnabled());

        Keys(session, "Ctrl+PgDown");
        QCOMPARE(doc->GetPage(), 1u);
        QCOMPARE(shownWidth(), PageWidth(1));
        QTRY_COMPARE(StatusPaneText(session, 4), QStringLiteral("Page 2 of 3"));
        QVERIFY(DocumentMenuItem(session, "Previous Page")->isEnabled());

        DocumentMenuItem(session, "Next Page")->trigger();
        QCOMPARE(shownWidth(), PageWidth(2));
        QTRY_COMPARE(StatusPaneText(session, 4), QStringLiteral("Page 3 of 3"));
        QVERIFY(!DocumentMenuItem(session, "Next Page")->isEnabled());
        Keys(session, "Ctrl+PgDown"); // greyed: nothing happens
        QCOMPARE(doc->GetPage(), 2u);

        Keys(session, "Ctrl+PgUp");
        Keys(session, "Ctrl+PgUp");
        QCOMPARE(shownWidth(), PageWidth(0));
        QTRY_COMPARE(StatusPaneText(session, 4), QStringLiteral("Page 1 of 3"));
        QCOMPARE(child->size(), windowSize);
        QVERIFY(session.messages.isEmpty());
    }

    // A single image has no pages: the pane stays hidden and both commands greyed; a
    // one-page PDF names its page.
    void singlePages() {
        std::string error;
        const QString png = Path("single.png");
        QVERIFY(imaging::SaveImage(*Scan(300, 8), QFile::encodeName(png).toStdString(), error));
        const QString pdf = Path("single.pdf");
        QCOMPARE(Run("img2pdf", {"-o", pdf, png}), QString());

        ShellSession session;
        session.frame->show();
        QVERIFY(Open(session, png));
        QTRY_VERIFY(!session.frame->m_wndStatusBar.GetPane(4)->isVisibleTo(session.frame));
        QVERIFY(!DocumentMenuItem(session, "Next Page")->isEnabled());
        QVERIFY(!DocumentMenuItem(session, "Previous Page")->isEnabled());

        QVERIFY(Open(session, pdf));
        QTRY_COMPARE(StatusPaneText(session, 4), QStringLiteral("Page 1 of 1"));
        QVERIFY(!DocumentMenuItem(session, "Next Page")->isEnabled());

        // No document window: nothing to show.
        session.app->CloseAllDocuments(false);
        session.Flush();
        QTRY_VERIFY(!session.frame->m_wndStatusBar.GetPane(4)->isVisibleTo(session.frame));
    }

    // A PDF opens wherever a file opens.
    void pdfOpensFrom_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("command line") << QStringLiteral("command line");
        QTest::newRow("drop") << QStringLiteral("drop");
        QTest::newRow("recent files") << QStringLiteral("recent files");
        QTest::newRow("Open dialog") << QStringLiteral("Open dialog");
        QTest::newRow("name without .pdf") << QStringLiteral("name without .pdf");
    }

    void pdfOpensFrom() {
        QFETCH(QString, how);
        std::unique_ptr<ShellSession> session;
        if (how == "command line" || how == "name without .pdf") {
            // A PDF under a name that names no image format is known by its content.
            const QString path = how == "command line" ? m_pdf : Path("book.scan");
            if (path != m_pdf) {
                QFile::remove(path);
                QVERIFY(QFile::copy(m_pdf, path));
            }
            session = std::make_unique<ShellSession>(QStringList{path});
            QVERIFY(session->started);
        } else {
            session = std::make_unique<ShellSession>();
            session->frame->show();
            QVERIFY(QTest::qWaitForWindowActive(session->frame));
        }
        if (how == "drop") {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(m_pdf)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(session->frame, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(session->frame, &drop);
        } else if (how == "recent files") {
            QVERIFY(Open(*session, m_pdf));
            session->app->CloseAllDocuments(false);
            session->Flush();
            QVERIFY(session->Documents().empty());
            session->frame->GetCommandAction(ID_FILE_MRU_FILE1)->trigger();
        } else if (how == "Open dialog") {
            SetOpenImageDialogRunner([this](QFileDialog &dialog) {
                // The PDF type is offered, after the image types.
                return dialog.nameFilters().constLast().startsWith("Scanned PDF") ? m_pdf
                                                                                  : QString();
            });
            Keys(*session, "Ctrl+O");
            SetOpenImageDialogRunner({});
        }
        QCOMPARE(session->Documents().size(), size_t{1});
        CZantrelDoc *doc = Doc(session->Documents().front());
        QCOMPARE(doc->GetPageCount(), 3u);
        QVERIFY(doc->m_pImage != nullptr);
        QVERIFY(session->messages.isEmpty());
    }

    // A PDF page is shown as Poppler draws it at its scan's resolution, so that it has the
    // scan's size in pixels and prints at the page's size.
    void pdfPageShownAtTheScansResolution() {
        ShellSession session;
        CZantrelDoc *doc = Open(session, m_pdf);
        QVERIFY(doc);
        for (uint32_t page = 0; page < 3; ++page) {
            if (page > 0) {
                QVERIFY(doc->ShowPage(page));
            }
            const CxImage &shown = *doc->m_pImage;
            QCOMPARE(shown.GetWidth(), PageWidth(static_cast<int>(page)));
            QCOMPARE(shown.GetHeight(), kHeight);
            QCOMPARE(shown.GetXDPI(), 300);
            // The band down the left edge is there, the middle of the paper is light.
            QVERIFY(shown.GetPixelColor(10, 400).rgbGreen < 60);
            QVERIFY(shown.GetPixelColor(PageWidth(0) - 50, 100).rgbGreen > 200);
        }
    }

    // Each command takes the page shown; a PDF page's commands take its scan as the batch
    // tool finds it (a grey scan enables Decrease Color Depth, a 1-bit one Remove
    // Borders), and Clean Page gives exactly the batch tool's page.
    void commandsActOnThePageShown_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command");
        QTest::addColumn<uint32_t>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("TIFF page 2: Remove Borders")
            << "three.tif"
            << "Remove Borders" << 1u << "Remove borders image";
        QTest::newRow("TIFF page 3: Clean Page") << "three.tif"
                                                 << "Clean Page" << 2u << "Cleaned page";
        QTest::newRow("PDF page 2: Decrease Color Depth")
            << "book.pdf"
            << "Decrease Color Depth" << 1u << "Mono Image";
        QTest::newRow("PDF page 2: Clean Page") << "book.pdf"
                                                << "Clean Page" << 1u << "Cleaned page";
        QTest::newRow("PDF page 3: Remove Borders")
            << "book.pdf"
            << "Remove Borders" << 2u << "Remove borders image";
        QTest::newRow("PDF page 3: Show Removed") << "book.pdf"
                                                  << "Show Removed" << 2u << "Removed";
    }

    void commandsActOnThePageShown() {
        QFETCH(QString, file);
        QFETCH(QString, command);
        QFETCH(uint32_t, page);
        QFETCH(QString, title);
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        CZantrelDoc *doc = Open(session, Path(file));
        QVERIFY(doc);
        for (uint32_t i = 0; i < page; ++i) {
            Keys(session, "Ctrl+PgDown");
        }
        QCOMPARE(doc->GetPage(), page);
        if (file.endsWith(".pdf")) {
            // The commands see the scan, not the drawn page (24-bit RGB).
            const bool grey = page == 1;
            QCOMPARE(DocumentMenuItem(session, "Decrease Color Depth")->isEnabled(), grey);
            QCOMPARE(DocumentMenuItem(session, "Remove Borders")->isEnabled(), !grey);
        }
        QAction *item = DocumentMenuItem(session, command);
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QTRY_COMPARE(session.Documents().size(), size_t{2});
        CZantrelDoc *result = Doc(session.Documents().back());
        QCOMPARE(result->GetTitle(), title);
        const CxImage &made = *result->m_pImage;
        // The pages differ in width: the shape tells which page the command took, also
        // for the picture of what was removed, which may be drawn smaller.
        const double shape = static_cast<double>(made.GetWidth()) / made.GetHeight();
        QVERIFY(qAbs(shape - static_cast<double>(PageWidth(static_cast<int>(page))) / kHeight) <
                0.01);
        if (command != "Show Removed") {
            QCOMPARE(made.GetWidth(), PageWidth(static_cast<int>(page)));
            QCOMPARE(made.GetXDPI(), 300);
        }
        QCOMPARE(doc->GetPage(), page);

        if (file.endsWith(".pdf") && command == "Clean Page") {
            std::string error;
            auto document =
                pdf::ScannedDocument::Open(QFile::encodeName(m_pdf).toStdString(), error);
            QVERIFY2(document, error.c_str());
            CxImage scan;
            pdf::PageScan found;
            QVERIFY(document->ReadPage(page, scan, found, error));
            QVERIFY(found.found);
            auto expected = CleanedAsTheBatchToolDoes(scan);
            QVERIFY(expected);
            QVERIFY(SamePixels(*result->m_pImage, *expected));
        }
    }

    // Printing prints the page shown, at its physical size.
    void printPrintsThePageShown() {
        if (QStandardPaths::findExecutable("pdfimages").isEmpty()) {
            QSKIP("pdfimages (poppler-utils) is not installed");
        }
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        QVERIFY(Open(session, m_tiff));
        Keys(session, "Ctrl+PgDown");
        Keys(session, "Ctrl+PgDown");
        const QString printed = Path("printed.pdf");
        session.app->m_strPrinterName = printed;
        session.frame->SendCommand(ID_FILE_PRINT_DIRECT);
        QVERIFY(QFile::exists(printed));
        QProcess list;
        list.start("pdfimages", {"-list", printed});
        QVERIFY(list.waitForFinished(30000));
        const QStringList lines = QString::fromLocal8Bit(list.readAll()).split('\n');
        QVERIFY(lines.size() > 2);
        // page num type width height ...
        const QStringList fields = lines[2].simplified().split(' ');
        QCOMPARE(fields.value(3).toUInt(), PageWidth(2));
        QCOMPARE(fields.value(4).toUInt(), kHeight);
    }

    // A page whose scan is damaged is still shown, with the batch tool's words for it, and
    // nothing can be done to it; a page of text alone (no scan) is worked on as drawn.
    void damagedAndTextPages() {
        using namespace testsupport::pdfs;
        auto grey = std::make_shared<Image>(
            Image{"/Width 72 /Height 72 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  std::string(72 * 72, '\xc8')});
        auto broken = std::make_shared<Image>(Image{
            "/Width 72 /Height 72 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
            std::string("\xff\xd8\xff\xe0 this is not the rest of a JPEG file")});
        Page text;
        text.moreContent = "BT /F1 24 Tf 72 700 Td (Only words here) Tj ET\n";
        const std::string bytes =
            BuildPdf({FullPage(grey, 72, 72), FullPage(broken, 72, 72), text});
        const QString path = Path("damaged.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();

        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        CZantrelDoc *doc = Open(session, path);
        QVERIFY(doc);
        QVERIFY(session.messages.isEmpty());
        QVERIFY(DocumentMenuItem(session, "Clean Page")->isEnabled());

        Keys(session, "Ctrl+PgDown");
        QCOMPARE(doc->GetPage(), 1u);
        QVERIFY(doc->m_pImage != nullptr);
        QCOMPARE(session.messages.size(), 1);
        QVERIFY2(session.messages.front().startsWith("page 2: its image cannot be decoded"),
                 qPrintable(session.messages.front()));
        for (const char *item :
             {"Clean Page", "Show Removed", "Decrease Color Depth", "Remove Borders"}) {
            QVERIFY2(!DocumentMenuItem(session, item)->isEnabled(), item);
        }

        Keys(session, "Ctrl+PgDown");
        QCOMPARE(doc->GetPage(), 2u);
        QCOMPARE(doc->GetWorkImage(), doc->m_pImage);
        QCOMPARE(doc->m_pImage->GetXDPI(), 150); // drawn at 150 dpi: a Letter page
        QCOMPARE(doc->m_pImage->GetWidth(), 612u * 150 / 72);
        QVERIFY(DocumentMenuItem(session, "Clean Page")->isEnabled());
        QCOMPARE(session.messages.size(), 1);
    }

    // The PDFs the batch tool refuses give its words, and no window.
    void refusedPdfsGiveTheBatchToolsWords_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("encrypted") << QStringLiteral("encrypted");
        QTest::newRow("cut short") << QStringLiteral("cut short");
        QTest::newRow("not a PDF at all") << QStringLiteral("not a PDF");
    }

    void refusedPdfsGiveTheBatchToolsWords() {
        QFETCH(QString, kind);
        const QString path = Path(kind + ".pdf");
        QFile::remove(path);
        if (kind == "encrypted") {
            QCOMPARE(Run("qpdf", {"--encrypt", "user", "owner", "256", "--", m_pdf, path}),
                     QString());
        } else {
            QFile source(m_pdf);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QByteArray bytes = kind == "cut short" ? source.read(source.size() / 3)
                                                         : QByteArray("a note, not a PDF\n");
            QFile target(path);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(bytes);
        }
        ShellSession session;
        CZantrelDoc *doc = Open(session, path);
        QCOMPARE(session.messages.size(), 1);
        std::string refused;
        if (!pdf::ScannedDocument::Open(QFile::encodeName(path).toStdString(), refused)) {
            // Refused whole, in the batch tool's words: no window.
            QVERIFY(!doc);
            QCOMPARE(session.messages.front(), QString::fromStdString(refused));
            QVERIFY(session.Documents().empty());
        } else {
            // Repaired as readers do, but a scan is damaged: the batch tool's words for it.
            QCOMPARE(kind, QStringLiteral("cut short"));
        }
        const char *words = kind == "encrypted"   ? "qpdf --decrypt"
                            : kind == "cut short" ? "cut short"
                                                  : "qpdf cannot read the PDF";
        QVERIFY2(session.messages.front().contains(words), qPrintable(session.messages.front()));
    }
};

QTEST_MAIN(PagesTest)
#include "pages_test.moc"
