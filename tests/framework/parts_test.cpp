// Tests of the framework's smaller parts: the device context's coordinates, fills and
// block transfer; the recent-file list; the command line.
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "afxwin.h"

class PartsTest : public QObject {
    Q_OBJECT

  private slots:
    void logicalAndDeviceCoordinates() {
        QImage device(40, 30, QImage::Format_RGB32);
        CDC dc;
        QVERIFY(dc.Attach(&device, QRect(5, 6, 10, 8)));
        dc.SetViewportOrg(-13, -7); // scrolled by (13, 7)
        dc.SetWindowOrg(2, 1);
        CPoint point{20, 10};
        dc.LPtoDP(&point);
        QCOMPARE(point, CPoint(20 - 2 - 13, 10 - 1 - 7));
        dc.DPtoLP(&point);
        QCOMPARE(point, CPoint(20, 10));
        CRect clip;
        dc.GetClipBox(&clip);
        QCOMPARE(clip, CRect(5 + 15, 6 + 8, 15 + 15, 14 + 8));
    }

    void fillsAndBlockTransferLandWhereTheCoordinatesSay() {
        QImage window(20, 20, QImage::Format_RGB32);
        window.fill(Qt::black);
        CDC target;
        QVERIFY(target.Attach(&window));
        target.SetViewportOrg(-5, -5); // logical (5, 5) is device (0, 0)

        CDC memory;
        QVERIFY(memory.CreateCompatibleDC(&target));
        CBitmap bitmap;
        QVERIFY(bitmap.CreateCompatibleBitmap(&target, 4, 3));
        CBitmap *stock = memory.SelectObject(&bitmap);
        QVERIFY(stock != nullptr);
        memory.SetWindowOrg(10, 10); // logical (10, 10) is pixel (0, 0) of the bitmap
        const CRect area(10, 10, 14, 13);
        memory.FillSolidRect(&area, RGB(200, 100, 50));
        QCOMPARE(memory.GetBkColor(), RGB(200, 100, 50));
        QVERIFY(target.BitBlt(10, 10, 4, 3, &memory, 10, 10, SRCCOPY));
        memory.SelectObject(stock);
        target.Detach();

        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 5 && x < 9 && y >= 5 && y < 8;
                QCOMPARE(window.pixel(x, y), inside ? qRgb(200, 100, 50) : qRgb(0, 0, 0));
            }
        }
    }

    void printingDeviceReportsItsResolution() {
        QImage page(100, 100, QImage::Format_RGB32);
        page.setDotsPerMeterX(23622); // 600 dpi
        page.setDotsPerMeterY(23622);
        CDC dc;
        QVERIFY(dc.Attach(&page, QRect(), true));
        QVERIFY(dc.IsPrinting());
        QCOMPARE(dc.GetDeviceCaps(LOGPIXELSX), 600);
        QCOMPARE(dc.GetDeviceCaps(LOGPIXELSY), 600);
    }

    void recentFileList() {
        QTemporaryDir dir;
        CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%1", 4);
        for (const char *name : {"a.png", "b.png", "c.png", "a.png", "d.png", "e.png"}) {
            list.Add(dir.filePath(QString::fromLatin1(name)));
        }
        QCOMPARE(list.GetCount(), 4);
        QCOMPARE(list.GetDisplayName(0), QStringLiteral("&1 e.png"));
        QCOMPARE(list.GetDisplayName(2), QStringLiteral("&3 a.png"));
        QCOMPARE(list.GetDisplayName(3), QStringLiteral("&4 c.png"));

        list.Add(dir.filePath(QStringLiteral("R&D scans of the first quarter, all the pages.tif")));
        QCOMPARE(list.GetDisplayName(0),
                 QStringLiteral("&1 R&&D scans of the f... all the pages.tif"));

        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        list.WriteList(settings);
        CRecentFileList read(ID_FILE_MRU_FILE1, "Recent File List", "File%1", 4);
        read.ReadList(settings);
        QCOMPARE(read.GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(read[i], list[i]);
        }
        list.Remove(0);
        list.WriteList(settings);
        read.ReadList(settings);
        QCOMPARE(read.GetCount(), 3);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("printer");
        QTest::newRow("a file") << QStringList{"page.png"} << int(CCommandLineInfo::FileOpen)
                                << "page.png"
                                << "";
        QTest::newRow("a file after --")
            << QStringList{"--", "--odd.png"} << int(CCommandLineInfo::FileOpen) << "--odd.png"
            << "";
        QTest::newRow("--print") << QStringList{"--print", "page.png"}
                                 << int(CCommandLineInfo::FilePrint) << "page.png"
                                 << "";
        QTest::newRow("--print-to") << QStringList{"--print-to", "out.pdf", "page.png"}
                                    << int(CCommandLineInfo::FilePrintTo) << "page.png"
                                    << "out.pdf";
        QTest::newRow("--help") << QStringList{"--help"} << int(CCommandLineInfo::AppHelp) << ""
                                << "";
        QTest::newRow("-h") << QStringList{"-h", "page.png"} << int(CCommandLineInfo::AppHelp) << ""
                            << "";
        QTest::newRow("--version")
            << QStringList{"--version"} << int(CCommandLineInfo::AppVersion) << ""
            << "";
        QTest::newRow("unknown option")
            << QStringList{"--zoom"} << int(CCommandLineInfo::AppBadUsage) << ""
            << "";
        QTest::newRow("--print without file")
            << QStringList{"--print"} << int(CCommandLineInfo::AppBadUsage) << ""
            << "";
        QTest::newRow("--print-to without file")
            << QStringList{"--print-to", "out.pdf"} << int(CCommandLineInfo::AppBadUsage) << ""
            << "";
        QTest::newRow("two files")
            << QStringList{"a.png", "b.png"} << int(CCommandLineInfo::AppBadUsage) << "a.png"
            << "";
        QTest::newRow("only --") << QStringList{"--"} << int(CCommandLineInfo::FileNew) << ""
                                 << "";
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QFETCH(QString, file);
        QFETCH(QString, printer);
        CCommandLineInfo info;
        info.ParseArguments(arguments);
        QCOMPARE(int(info.m_nShellCommand), command);
        QCOMPARE(info.m_strFileName, file);
        QCOMPARE(info.m_strPrinterName, printer);
        QCOMPARE(info.m_strError.isEmpty(), command != CCommandLineInfo::AppBadUsage);
    }
};

QTEST_MAIN(PartsTest)
#include "parts_test.moc"
