// Zoom and the page step on the offscreen platform, through the keys, the View menu, the
// wheel and the scroll bars: a new window at 100 %, the steps in and out, fitting the page
// and the width (and following the window's size), Ctrl + wheel about the pointer, the
// zoom in the status bar, the pixels at 200 % with the hatch as it was, printing the same
// at every scale; and a page step (PageDown, a click in the trough) of a tenth of the
// document.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include "hatch_fill.h"
#include "resource.h"
#include "shell_session.h"
#include "window_probes.h"
#include "ximage.h"
#include "zantrel_view.h"

namespace {

// The view's printing branch on a 600-dpi image device.
QImage Printed(CZantrelView *view) {
    QImage device(1200, 1200, QImage::Format_RGB32);
    device.fill(Qt::white);
    device.setDotsPerMeterX(23622);
    device.setDotsPerMeterY(23622);
    CDC dc;
    if (!dc.Attach(&device, QRect(), true)) {
        return {};
    }
    CPrintInfo info;
    view->OnPrepareDC(&dc, &info);
    view->OnDraw(&dc);
    dc.Detach();
    return device;
}

} // namespace

class ZoomTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_files;

    QString MakeImage(const QString &name, QSize size, int dpi = 96) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, 90));
            }
        }
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // A main window with one document window open on `path`, active, with the focus in
    // its view.
    CZantrelDoc *OpenShown(ShellSession &session, const QString &path, QSize window = {900, 700}) {
        session.frame->resize(window);
        session.frame->show();
        if (!QTest::qWaitForWindowActive(session.frame)) {
            return nullptr;
        }
        auto *doc = dynamic_cast<CZantrelDoc *>(
            session.app->OpenDocumentFile(QFile::encodeName(path).constData()));
        if (doc != nullptr) {
            ViewOf(doc)->setFocus();
        }
        return doc;
    }

    void Keys(ShellSession &session, const char *keys) {
        QTest::keySequence(session.frame, QKeySequence(QString::fromLatin1(keys)));
    }

  private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    // A new window shows 100 % with its frame fitted as ever; the keys and the menu walk
    // the steps, and the scrolled size follows.
    void zoomStepsThroughKeysAndMenu() {
        ShellSession session;
        CZantrelDoc *doc = OpenShown(session, MakeImage("small.png", QSize(300, 200)));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        QCOMPARE(view->GetZoom(), 1.0);
        QTRY_COMPARE(view->contentsRect().size(), QSize(304, 204));
        QTRY_COMPARE(StatusPaneText(session, 5), QStringLiteral("100 %"));
        QVERIFY(DocumentMenuItem(session, "100 %")->isChecked());

        struct Step {
            const char *keys; // or a menu item's text
            bool menu;
            double zoom;
            const char *pane;
        };
        const Step steps[] = {
            {"Ctrl++", false, 1.25, "125 %"}, {"Ctrl+=", false, 1.5, "150 %"},
            {"Zoom In", true, 2.0, "200 %"},  {"Ctrl+0", false, 1.0, "100 %"},
            {"Ctrl+-", false, 0.75, "75 %"},  {"Zoom Out", true, 0.6667, "66.7 %"},
            {"Ctrl+-", false, 0.5, "50 %"},   {"100 %", true, 1.0, "100 %"},
        };
        for (const Step &step : steps) {
            if (step.menu) {
                DocumentMenuItem(session, step.keys)->trigger();
            } else {
                Keys(session, step.keys);
            }
            QCOMPARE(view->GetZoom(), step.zoom);
            QTRY_COMPARE(StatusPaneText(session, 5), QString::fromLatin1(step.pane));
            QCOMPARE(view->GetTotalSize(), CSize(static_cast<int>(300 * step.zoom + 1e-6),
                                                 static_cast<int>(200 * step.zoom + 1e-6)));
        }
        // Zooming never refits the window.
        QCOMPARE(view->contentsRect().size(), QSize(304, 204));
    }

    // Fit Page shows a whole 300-dpi page in the window, with no scroll bar, and keeps
    // fitting when the window changes size; Fit Width fills the width, the height scrolls.
    void fitPageAndWidth() {
        ShellSession session;
        CZantrelDoc *doc =
            OpenShown(session, MakeImage("a4.png", QSize(2480, 3508), 300), QSize(1000, 800));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        QCOMPARE(view->GetZoom(), 1.0);

        Keys(session, "Ctrl+1");
        QVERIFY(DocumentMenuItem(session, "Fit Page")->isChecked());
        const auto fitsWhole = [view] {
            const CSize total = view->GetTotalSize();
            const QSize room = view->viewport()->size();
            return total.cx <= room.width() && total.cy <= room.height() &&
                   (total.cx >= room.width() - 1 || total.cy >= room.height() - 1);
        };
        QTRY_VERIFY(fitsWhole());
        QTRY_VERIFY(!view->verticalScrollBar()->isVisible());
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(StatusPaneText(session, 5).endsWith(" %"));
        QVERIFY(qAbs(StatusPaneText(session, 5).chopped(2).toDouble() - view->GetZoom() * 100) <
                0.051);

        QWidget *child = session.ActiveChild();
        child->resize(child->width() - 150, child->height() - 100);
        QTRY_VERIFY(fitsWhole());

        DocumentMenuItem(session, "Fit Width")->trigger();
        QTRY_COMPARE(view->GetTotalSize().cx, view->viewport()->width());
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        QVERIFY(!DocumentMenuItem(session, "Fit Page")->isChecked());

        // A step leaves the fitting: the window's size no longer changes the scale.
        Keys(session, "Ctrl+-");
        const double zoom = view->GetZoom();
        child->resize(child->width() + 100, child->height());
        QCoreApplication::processEvents();
        QCOMPARE(view->GetZoom(), zoom);
    }

    // Ctrl with the wheel zooms, keeping the picture's point under the pointer; the wheel
    // alone scrolls.
    void ctrlWheelZoomsAboutThePointer() {
        ShellSession session;
        CZantrelDoc *doc = OpenShown(session, MakeImage("wheel.png", QSize(1600, 1200)));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        view->horizontalScrollBar()->setValue(100);
        view->verticalScrollBar()->setValue(60);
        const QPoint pointer(120, 90);
        const QPointF before((100 + pointer.x()) / view->GetZoom(),
                             (60 + pointer.y()) / view->GetZoom());
        const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(pointer, view->viewport()->mapToGlobal(pointer), QPoint(),
                              QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view->viewport(), &event);
        };
        wheel(120, Qt::ControlModifier);
        QCOMPARE(view->GetZoom(), 1.25);
        const CPoint scrolled = view->GetScrollPosition();
        QVERIFY(qAbs((scrolled.x + pointer.x()) / 1.25 - before.x()) < 1.0);
        QVERIFY(qAbs((scrolled.y + pointer.y()) / 1.25 - before.y()) < 1.0);
        QTRY_COMPARE(StatusPaneText(session, 5), QStringLiteral("125 %"));

        wheel(-240, Qt::ControlModifier);
        QCOMPARE(view->GetZoom(), 0.75);
        const int top = view->verticalScrollBar()->value();
        wheel(-120, Qt::NoModifier);
        QCOMPARE(view->GetZoom(), 0.75);
        QVERIFY(view->verticalScrollBar()->value() > top);
    }

    // At 200 % each pixel is a 2 × 2 block; the hatch beside the picture is the same as at
    // 100 %, tied to the picture's corner.
    void pixelsAtTwiceTheSize() {
        ShellSession session;
        const QString path = MakeImage("px.png", QSize(120, 80));
        CZantrelDoc *doc = OpenShown(session, path, QSize(800, 600));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        Keys(session, "Ctrl++");
        Keys(session, "Ctrl++");
        Keys(session, "Ctrl++");
        QCOMPARE(view->GetZoom(), 2.0);
        QWidget *child = session.ActiveChild();
        child->resize(420, 320); // room for the picture and some hatch
        const QImage source(path);
        // Once the window has room for the whole picture, its scroll bars go.
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible() &&
                    !view->verticalScrollBar()->isVisible());
        QCOMPARE(view->GetScrollPosition(), CPoint(0, 0));
        QImage expected(view->viewport()->size(), QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            FillDiagCrossHatch(painter, expected.rect(), Qt::white, QPoint(0, 0));
            painter.drawImage(QPoint(0, 0),
                              source.scaled(240, 160, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_RGB32));
        }
        QTRY_COMPARE(Shown(session, view), expected);
    }

    // Between whole factors the picture is interpolated, not drawn in uneven blocks: black
    // and white stripes one pixel wide show grey at 150 %, and only black and white at
    // 200 %.
    void betweenWholeFactorsTheImageIsInterpolated() {
        QImage stripes(64, 64, QImage::Format_RGB32);
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y < 64; ++y) {
                stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
        }
        const QString path = m_files.filePath("stripes.png");
        stripes.save(path, "PNG");
        ShellSession session;
        CZantrelDoc *doc = OpenShown(session, path, QSize(800, 600));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        session.ActiveChild()->resize(400, 300);
        const auto greys = [&] {
            const QImage shown = Shown(session, view).copy(0, 0, 90, 90);
            int count = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const int level = qGray(shown.pixel(x, y));
                    count += level > 40 && level < 215 ? 1 : 0;
                }
            }
            return count;
        };
        Keys(session, "Ctrl++");
        Keys(session, "Ctrl++");
        QCOMPARE(view->GetZoom(), 1.5);
        QTRY_VERIFY(greys() > 1000);
        Keys(session, "Ctrl++");
        QCOMPARE(view->GetZoom(), 2.0);
        QTRY_COMPARE(greys(), 0);
    }

    // Printing is the same at any zoom: the page at its physical size.
    void printingIgnoresZoom() {
        ShellSession session;
        CZantrelDoc *doc = OpenShown(session, MakeImage("print.png", QSize(300, 450), 300));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        const QImage atNatural = Printed(view);
        QVERIFY(!atNatural.isNull());
        Keys(session, "Ctrl++");
        Keys(session, "Ctrl++");
        QCOMPARE(view->GetZoom(), 1.5);
        QCOMPARE(Printed(view), atNatural);
        Keys(session, "Ctrl+1");
        QCOMPARE(Printed(view), atNatural);
    }

    // Without an image there is nothing to zoom.
    void zoomGreyedWithoutImage() {
        ShellSession session;
        session.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(session.frame));
        Keys(session, "Ctrl+N");
        for (const char *item : {"Zoom In", "Zoom Out", "100 %", "Fit Page", "Fit Width"}) {
            QVERIFY2(!DocumentMenuItem(session, item)->isEnabled(), item);
        }
        QTRY_COMPARE(StatusPaneText(session, 5), QString());
    }

    // A page step moves by a tenth of the document, whatever the window's height: PageDown
    // and PageUp, and a click in the trough; at 200 % a tenth of the larger document.
    void pageStepIsATenthOfTheDocument_data() {
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("100 %") << false;
        QTest::newRow("200 %") << true;
    }

    void pageStepIsATenthOfTheDocument() {
        QFETCH(bool, zoomed);
        ShellSession session;
        CZantrelDoc *doc = OpenShown(session, MakeImage("tall.png", QSize(400, 3000)));
        QVERIFY(doc);
        CZantrelView *view = ViewOf(doc);
        if (zoomed) {
            Keys(session, "Ctrl++");
            Keys(session, "Ctrl++");
            Keys(session, "Ctrl++");
        }
        const int step = view->GetTotalSize().cy / 10;
        QCOMPARE(step, zoomed ? 600 : 300);
        QScrollBar *bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        // Qt's page step stays the part in sight, which sizes the thumb.
        QTRY_COMPARE(bar->pageStep(), view->viewport()->height());
        bar->setValue(0);

        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(bar->value(), step);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(bar->value(), 2 * step);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(bar->value(), step);

        // A click in the trough below the thumb.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(bar->width() / 2, bar->height() * 3 / 4));
        QCOMPARE(bar->value(), 2 * step);
    }
};

QTEST_MAIN(ZoomTest)
#include "zoom_test.moc"
