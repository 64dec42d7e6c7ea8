// The image document on real files: extension rules, what a failed open tells the user
// and that it leaves no window, and saving that never loses a file.
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "image_saving.h"
#include "image_type_table.h"
#include "resource.h"
#include "shell_session.h"
#include "ximage.h"

class DocumentsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;

    QString Write(const QString &name, const QByteArray &bytes) {
        QFile file(m_files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    QString WritePng(const QString &name) {
        QImage image(12, 7, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    static QByteArray Bytes(const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    void extensionRules_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<uint>("code");
        QTest::newRow("upper case") << "C:\\scans\\page.JPG"
                                    << "JPG" << 3u;
        QTest::newRow("two dots") << "C:\\scans\\page.tar.bmp"
                                  << "bmp" << 1u;
        QTest::newRow("none") << "C:\\scans\\page"
                              << "" << 0u;
        QTest::newRow("ending in a dot") << "C:\\scans\\page."
                                         << "" << 0u;
        QTest::newRow("dot in folder") << "/scans.old/page"
                                       << "old/page" << 0u;
        const std::pair<const char *, uint> table[] = {
            {"bmp", 1},  {"gif", 2},  {"jpg", 3},  {"jpeg", 3}, {"png", 4},
            {"ico", 5},  {"tiff", 6}, {"tif", 6},  {"tga", 7},  {"pcx", 8},
            {"wbmp", 9}, {"wmf", 10}, {"emf", 10}, {"jp2", 11}, {"j2k", 11},
            {"jpc", 12}, {"j2c", 12}, {"pgx", 13}, {"pnm", 14}, {"pgm", 14},
            {"ppm", 14}, {"ras", 15}, {"pbm", 0},  {"pcd", 0},  {"dat", 0}};
        for (const auto &[extension, code] : table) {
            QTest::newRow(extension) << QStringLiteral("/x/page.%1").arg(extension)
                                     << QString::fromLatin1(extension) << code;
        }
    }

    void extensionRules() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(uint, code);
        const std::string found = CZantrelDoc::GetFileExtension(path.toUtf8().constData());
        QCOMPARE(QString::fromStdString(found), extension);
        QCOMPARE(CZantrelDoc::FindImageType(imaging::LowerCaseAscii(found)), code);
    }

    void failedOpenTellsAndLeavesNoWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: no message at all
        const QByteArray text = "These are notes, not a picture.\n";
        // The BMP decoder's own reason, not that content detection failed too.
        QTest::newRow("text as .bmp") << "notes.bmp" << text << "Error reading BMP info";
        QTest::newRow("short text as .bmp") << "short.bmp" << QByteArray("tiny") << "Not a BMP";
        QTest::newRow("text as .dat") << "notes.dat" << text << "Decode: Unknown or wrong format";
        QTest::newRow("no extension") << "notes" << text << "";
        QTest::newRow("ending in a dot") << "notes." << text << "";
        QTest::newRow("empty .gif") << "empty.gif" << QByteArray() << "Data is not in GIF format";
    }

    void failedOpenTellsAndLeavesNoWindow() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = Write(name, bytes);
        ShellSession session;
        QVERIFY(!session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        session.Flush();
        QVERIFY(session.Documents().empty());
        QVERIFY(session.frame->GetChildFrames().empty());
        if (message.isEmpty()) {
            QVERIFY(session.messages.isEmpty());
        } else {
            QCOMPARE(session.messages, QStringList{message});
        }
        QCOMPARE(session.app->GetRecentFileList()->GetCount(), 0);
    }

    // The framework opens a device as it would a file; the image layer refuses to read one
    // (/dev/zero never ends) and has no decoder's text to give, so the box says so itself.
    void aDeviceOpensButIsNoImage() {
        const QString path = m_files.filePath("endless.png");
        QVERIFY(QFile::link("/dev/zero", path));
        ShellSession session;
        QVERIFY(!session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        session.Flush();
        QCOMPARE(session.messages,
                 QStringList{QStringLiteral("Cannot read \"%1\" as an image.").arg(path)});
        QVERIFY(session.Documents().empty());
        QVERIFY(session.frame->GetChildFrames().empty());
    }

    // A view is told of a newly read image (so that it fits its frame), then to repaint.
    void openingTellsTheViewsOfTheNewImageThenToRepaint() {
        class HintRecorder : public CView {
          public:
            QList<long> hints;
            void OnDraw(CDC *) override {}
            void OnUpdate(CView *, long lHint, CObject *) override { hints << lHint; }
        };
        const QString path = WritePng("hints.png");
        ShellSession session;
        CZantrelDoc doc;
        HintRecorder recorder;
        doc.AddView(&recorder);
        QVERIFY(doc.OnOpenDocument(QFile::encodeName(path).constData()));
        QCOMPARE(recorder.hints, (QList<long>{HINT_NEW_IMAGE, 0}));
        doc.RemoveView(&recorder);
    }

    void missingFileAndFolderNameThePath() {
        ShellSession session;
        const QString missing = m_files.filePath("missing.png");
        QVERIFY(!session.app->OpenDocumentFile(QFile::encodeName(missing).constData()));
        QDir(m_files.path()).mkdir("folder.png");
        const QString folder = m_files.filePath("folder.png");
        QVERIFY(!session.app->OpenDocumentFile(QFile::encodeName(folder).constData()));
        session.Flush();
        QCOMPARE(session.messages.size(), 2);
        QVERIFY(session.messages[0].contains(missing));
        QVERIFY(session.messages[1].contains(folder));
        QVERIFY(session.frame->GetChildFrames().empty());
    }

    void pngNamedBmpOpensSilently() {
        const QString path = WritePng("photo.png");
        const QString renamed = m_files.filePath("photo-really-png.bmp");
        QVERIFY(QFile::copy(path, renamed));
        ShellSession session;
        auto *doc = dynamic_cast<CZantrelDoc *>(
            session.app->OpenDocumentFile(QFile::encodeName(renamed).constData()));
        QVERIFY(doc);
        QVERIFY(session.messages.isEmpty());
        QVERIFY(doc->m_pImage && doc->m_pImage->IsValid());
        QCOMPARE(doc->m_pImage->GetWidth(), 12u);
    }

    void saveAsRoundTripsThroughEveryWriter_data() {
        QTest::addColumn<QString>("name");
        for (const char *name : {"out.png", "out.tif", "out.bmp", "out.pbm"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void saveAsRoundTripsThroughEveryWriter() {
        QFETCH(QString, name);
        ShellSession session;
        auto *source = dynamic_cast<CZantrelDoc *>(
            session.app->OpenDocumentFile(QFile::encodeName(WritePng("colour.png")).constData()));
        QVERIFY(source);
        QVERIFY(session.frame->SendCommand(ID_DECREASE_COLOR_DEPTH));
        auto *mono = dynamic_cast<CZantrelDoc *>(session.Documents().back());
        QCOMPARE(mono->GetTitle(), QStringLiteral("Mono Image"));
        QCOMPARE(mono->GetSaveAsSuggestion(), QStringLiteral("Mono Image.tif"));
        const QString target = m_files.filePath(name);
        SetSaveImageDialogRunner([&](QFileDialog &) { return target; });
        QVERIFY(session.frame->SendCommand(ID_FILE_SAVE)); // no path yet: Save As
        SetSaveImageDialogRunner({});
        QVERIFY(session.messages.isEmpty());
        CxImage back(QFile::encodeName(target).constData(), 0);
        QVERIFY(back.IsValid());
        QCOMPARE(back.GetWidth(), mono->m_pImage->GetWidth());
        for (uint32_t y = 0; y < back.GetHeight(); ++y) {
            for (uint32_t x = 0; x < back.GetWidth(); ++x) {
                const RGBQUAD a = back.GetPixelColor(x, y);
                const RGBQUAD b = mono->m_pImage->GetPixelColor(x, y);
                QCOMPARE(a.rgbRed, b.rgbRed);
            }
        }
        QCOMPARE(mono->GetPathName(), QFileInfo(target).canonicalFilePath());
    }

    void saveLeavesTheOpenedFileAlone() {
        const QString path = WritePng("kept.png");
        const QByteArray before = Bytes(path);
        ShellSession session;
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        QVERIFY(session.frame->IsCommandEnabled(ID_FILE_SAVE));
        QVERIFY(session.frame->SendCommand(ID_FILE_SAVE));
        QCOMPARE(Bytes(path), before);
        QVERIFY(session.messages.isEmpty());
    }

    void failingWriteLeavesTheTargetAsItWas() {
        ShellSession session;
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(WritePng("src.png")).constData()));
        const QString blocked = m_files.filePath("blocked");
        QDir(m_files.path()).mkdir("blocked");
        const QString existing = Write("blocked/old.png", "old bytes");
        QFile::setPermissions(blocked, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(blocked).isWritable()) {
            QSKIP("running as a user whom permissions do not stop");
        }
        SetSaveImageDialogRunner([&](QFileDialog &) { return existing; });
        QVERIFY(session.frame->SendCommand(ID_FILE_SAVE_AS));
        SetSaveImageDialogRunner({});
        QFile::setPermissions(blocked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(session.messages.size(), 1);
        QVERIFY(session.messages.front().contains("old.png"));
        QCOMPARE(Bytes(existing), QByteArray("old bytes"));
    }

    // File > Save As with a name whose extension names a format the viewer does not
    // write: it says so and offers TIFF under the same name; nothing is ever written as
    // NAME.gif.tif, and No writes nothing.
    void saveAsAFormatNotWrittenOffersTiff_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("tiffThere");
        QTest::newRow("yes") << IDYES << false;
        QTest::newRow("no") << IDNO << false;
        QTest::newRow("yes, replacing a TIFF") << IDYES << true;
        QTest::newRow("no, a TIFF there") << IDNO << true;
    }

    void saveAsAFormatNotWrittenOffersTiff() {
        QFETCH(int, answer);
        QFETCH(bool, tiffThere);
        QTemporaryDir folder;
        const QString gif = folder.filePath("page.gif");
        const QString tif = folder.filePath("page.tif");
        if (tiffThere) {
            QFile old(tif);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older page") > 0);
        }
        ShellSession session;
        auto *doc = dynamic_cast<CZantrelDoc *>(session.app->OpenDocumentFile(
            QFile::encodeName(WritePng("gif-source.png")).constData()));
        QVERIFY(doc);
        QStringList questions;
        AfxSetMessageBoxHook([&](const QString &text, UINT type) {
            questions << text;
            return (type & MB_TYPEMASK) == MB_YESNO ? answer : IDOK;
        });
        SetSaveImageDialogRunner([&](QFileDialog &) { return gif; });
        QAction *saveAs = nullptr;
        for (QMenu *menu : session.frame->GetMenus(IDR_IMAGE_DOC)) {
            for (QAction *action : menu->actions()) {
                saveAs = action->text() == "Save &As..." ? action : saveAs;
            }
        }
        QVERIFY(saveAs);
        saveAs->trigger();
        SetSaveImageDialogRunner({});
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.front().contains(".gif") && questions.front().contains("TIFF") &&
                     questions.front().contains("\"page.tif\""),
                 qPrintable(questions.front()));
        QCOMPARE(questions.front().contains("replaced"), tiffThere);
        QStringList expected = {"page.tif"};
        if (answer == IDNO && !tiffThere) {
            expected.clear();
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
        if (answer == IDYES) {
            const CxImage back(QFile::encodeName(tif).constData(), CXIMAGE_FORMAT_TIF);
            QVERIFY(back.IsValid());
            QCOMPARE(back.GetWidth(), doc->m_pImage->GetWidth());
        } else if (tiffThere) {
            QCOMPARE(Bytes(tif), QByteArray("an older page"));
        }
    }

    // Saving over an existing file keeps its permission bits: a read-only file stays
    // read-only, a private one private.
    void saveAsOverAFileKeepsItsMode_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only") << 0444;
        QTest::newRow("0640") << 0640;
        QTest::newRow("private") << 0600;
    }

    void saveAsOverAFileKeepsItsMode() {
        QFETCH(int, mode);
        const QString target = Write(QStringLiteral("kept-mode-%1.png").arg(mode, 0, 8), "old");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(mode)) == 0);
        ShellSession session;
        QVERIFY(session.app->OpenDocumentFile(
            QFile::encodeName(WritePng("mode-source.png")).constData()));
        SetSaveImageDialogRunner([&](QFileDialog &) { return target; });
        QVERIFY(session.frame->SendCommand(ID_FILE_SAVE_AS));
        SetSaveImageDialogRunner({});
        QVERIFY2(session.messages.isEmpty(), qPrintable(session.messages.join('\n')));
        QVERIFY(QImage(target).size() == QSize(12, 7));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
        QCOMPARE(static_cast<int>(info.st_mode & 07777), mode);
    }

    void saveIntoAFolderThatIsNotThereSaysSo() {
        ShellSession session;
        QVERIFY(session.app->OpenDocumentFile(QFile::encodeName(WritePng("s.png")).constData()));
        const QString target = m_files.filePath("no/such/folder/out.png");
        SetSaveImageDialogRunner([&](QFileDialog &) { return target; });
        QVERIFY(session.frame->SendCommand(ID_FILE_SAVE_AS));
        SetSaveImageDialogRunner({});
        QCOMPARE(session.messages.size(), 1);
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(DocumentsTest)
#include "documents_test.moc"
