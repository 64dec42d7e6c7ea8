// The image view on the offscreen platform: the frame fitted around a new image, and the
// pixels on screen (image at the top-left, hatch beside and below it, no seams after
// scrolling by an odd amount or repainting a strip, transparency over the hatch) held
// against one rendering of the whole document.
#include <QImage>
#include <QMdiArea>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "hatch_fill.h"
#include "shell_session.h"
#include "window_probes.h"
#include "ximage.h"
#include "zantrel_view.h"

namespace {

// The whole document as the view should show it, scrolled to the top-left.
QImage Expected(const CxImage &image, QSize size) {
    QImage expected(size, QImage::Format_RGB32);
    QPainter painter(&expected);
    FillDiagCrossHatch(painter, expected.rect(), Qt::white, QPoint(0, 0));
    image.Draw(&painter, 0, 0);
    return expected;
}

} // namespace

class ViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;

    QString MakeImage(const QString &name, QSize size, bool transparentCorner = false) {
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, 90));
            }
        }
        if (transparentCorner) {
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    image.setPixel(x, y, qRgba(200, 0, 0, x < 8 ? 0 : 128));
                }
            }
        }
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    void frameFitsAroundASmallImage() {
        ShellSession session;
        session.frame->resize(900, 700);
        session.frame->show();
        CDocument *doc = session.app->OpenDocumentFile(
            QFile::encodeName(MakeImage("small.png", QSize(300, 200))).constData());
        QVERIFY(doc);
        CFrameWnd *child = ViewOf(doc)->GetParentFrame();
        CRect client;
        child->GetClientRect(&client);
        QCOMPARE(QSize(client.Width(), client.Height()), QSize(304, 204));
        QTRY_COMPARE(ViewOf(doc)->contentsRect().size(), QSize(304, 204));

        // Hint 0 never resizes.
        child->SetWindowPos(nullptr, 0, 0, 250, 180, SWP_NOMOVE | SWP_NOZORDER);
        doc->UpdateAllViews(nullptr, 0);
        QCOMPARE(child->GetWidget()->size(), QSize(250, 180));
    }

    // A new window starts at three quarters of the room, too short for this image, so its
    // scroll bars come on; once the frame is fitted around the image they must go again.
    void scrollBarsGoOnceTheFrameFits() {
        ShellSession session;
        session.frame->resize(900, 700);
        session.frame->show();
        CDocument *doc = session.app->OpenDocumentFile(
            QFile::encodeName(MakeImage("tall.png", QSize(300, 520))).constData());
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        QTRY_COMPARE(view->contentsRect().size(), QSize(304, 524));
        QTRY_VERIFY(!view->verticalScrollBar()->isVisible());
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
    }

    // Fitted frames lie inside the area the document windows live in (below the menu bar
    // and the toolbar, above the status bar), keep room for their title and buttons, and
    // show a strip whole beside or above its scroll bar.
    void fittedFrameLiesInsideTheArea_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<bool>("fromCommandLine");
        QTest::newRow("large, named on the command line") << QSize(1500, 1200) << true;
        QTest::newRow("thin wide strip, named on the command line") << QSize(3000, 12) << true;
        QTest::newRow("large") << QSize(1500, 1200) << false;
        QTest::newRow("wide") << QSize(2000, 300) << false;
        QTest::newRow("tall") << QSize(300, 2000) << false;
        QTest::newRow("tiny") << QSize(23, 42) << false;
        QTest::newRow("thin wide strip") << QSize(3000, 12) << false;
        QTest::newRow("thin tall strip") << QSize(12, 3000) << false;
    }

    void fittedFrameLiesInsideTheArea() {
        QFETCH(QSize, image);
        QFETCH(bool, fromCommandLine);
        const QString name = QStringLiteral("fit-%1x%2.png").arg(image.width()).arg(image.height());
        const QString path = MakeImage(name, image);
        // A file named on the command line opens before the main window first shows.
        ShellSession session(fromCommandLine ? QStringList{path} : QStringList{});
        QVERIFY(session.started);
        if (!fromCommandLine) {
            session.frame->resize(700, 500);
        }
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        CDocument *doc = fromCommandLine
                             ? session.Documents().front()
                             : session.app->OpenDocumentFile(QFile::encodeName(path).constData());
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        QWidget *child = view->GetParentFrame()->GetWidget();
        const QRect area = session.frame->GetMdiArea()->viewport()->rect();
        QVERIFY2(area.contains(child->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                                  .arg(child->x())
                                                                  .arg(child->y())
                                                                  .arg(child->width())
                                                                  .arg(child->height())
                                                                  .arg(area.width())
                                                                  .arg(area.height())));
        // A large image gets the room there is, not a window of the smallest size.
        if (image.width() > area.width()) {
            QVERIFY(child->geometry().right() >= area.width() - 30);
        }
        // Room for the title and the buttons.
        QVERIFY(child->width() >= child->minimumSizeHint().width());
        QVERIFY(child->height() >= child->minimumSizeHint().height());
        // Whatever does not fit scrolls; a strip's rows or columns are all in sight beside
        // its scroll bar, and the bars reach the last of them.
        QTRY_VERIFY(view->viewport()->width() >= std::min(image.width(), area.width() - 100));
        QTRY_VERIFY(view->viewport()->height() >= std::min(image.height(), area.height() - 100));
        QTRY_COMPARE(view->horizontalScrollBar()->maximum(),
                     std::max(0, image.width() - view->viewport()->width()));
        QTRY_COMPARE(view->verticalScrollBar()->maximum(),
                     std::max(0, image.height() - view->viewport()->height()));
    }

    void minimisedFrameKeepsItsSize() {
        ShellSession session;
        session.frame->show();
        session.frame->SendCommand(ID_FILE_NEW);
        auto *doc = dynamic_cast<CZantrelDoc *>(session.Documents().front());
        CMDIChildWnd *child = session.ActiveChild();
        child->showMinimized();
        const QSize before = child->size();
        doc->m_pImage =
            new CxImage(QFile::encodeName(MakeImage("m.png", QSize(50, 40))).constData(), 4);
        doc->UpdateAllViews(nullptr, HINT_NEW_IMAGE);
        QCOMPARE(child->size(), before);
        QCOMPARE(ViewOf(doc)->GetTotalSize(), CSize(50, 40));
    }

    void pixelsJoinWithoutSeams() {
        ShellSession session;
        session.frame->resize(640, 480);
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(session.frame));
        auto *doc = dynamic_cast<CZantrelDoc *>(session.app->OpenDocumentFile(
            QFile::encodeName(MakeImage("seams.png", QSize(700, 90), true)).constData()));
        CZantrelView *view = ViewOf(doc);
        const QImage whole = Expected(*doc->m_pImage, QSize(1400, 1000));
        auto expectedAt = [&](int scrolled) {
            return whole.copy(QRect(QPoint(scrolled, 0), view->viewport()->size()));
        };
        // Image at the top-left with the hatch to its right and below it; transparent
        // pixels show the hatch, half-transparent ones are blended over it.
        QTRY_COMPARE(Shown(session, view), expectedAt(0));

        // Scrolled by an odd amount: the moved pixels and the repainted strip join.
        view->horizontalScrollBar()->setValue(13);
        QTRY_COMPARE(Shown(session, view), expectedAt(13));

        // A repaint of one strip only.
        view->viewport()->update(QRect(37, 5, 29, 41));
        QTRY_COMPARE(Shown(session, view), expectedAt(13));
    }
};

QTEST_MAIN(ViewTest)
#include "view_test.moc"
