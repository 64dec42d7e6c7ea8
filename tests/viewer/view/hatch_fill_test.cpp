// The hatched background: the brush-origin rule, the exact 8 × 8 pattern over an opaque
// background at any origin, and a simulated scrolling window (old pixels moved, only the
// uncovered strip repainted through an off-screen buffer of the strip's size) that must
// always equal one fill of the whole document.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "hatch_fill.h"

namespace {

const QColor kBackground(250, 240, 10);
const QRgb kLine = qRgb(191, 191, 191);

int Mod8(int v) {
    return ((v % 8) + 8) % 8;
}

bool IsLine(int x, int y) {
    return Mod8(x - y) == 0 || Mod8(x + y) == 7;
}

TEST(HatchBrushOrigin, RemainderTakesTheSignOfTheDividend) {
    const struct {
        QPoint device, origin;
    } cases[] = {
        {{0, 0}, {0, 0}},      {{7, 8}, {7, 0}},    {{13, 21}, {5, 5}},
        {{-13, -5}, {-5, -5}}, {{-8, -16}, {0, 0}}, {{-1, 9}, {-1, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HatchBrushOrigin(c.device), c.origin) << c.device.x() << "," << c.device.y();
}

// Every pixel of the fill is a line pixel exactly where the pattern, moved to the brush
// origin, has one; the rest is the background, painted over whatever was there.
TEST(HatchFillRect, CoversClientAndScrollTotal) {
    EXPECT_EQ(HatchFillRect(QSize(300, 200), QSize(100, 400)), QRect(0, 0, 300, 400));
    EXPECT_EQ(HatchFillRect(QSize(300, 200), QSize(0, 0)), QRect(0, 0, 300, 200));
    EXPECT_EQ(HatchFillRect(QSize(30, 20), QSize(2480, 3508)), QRect(0, 0, 2480, 3508));
}

TEST(HatchFill, PatternAtTheBrushOriginOverAnOpaqueBackground) {
    for (QPoint origin : {QPoint(0, 0), QPoint(3, -5), QPoint(-7, 6), QPoint(1, 1)}) {
        SCOPED_TRACE(testing::Message() << origin.x() << "," << origin.y());
        QImage canvas(21, 19, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            FillDiagCrossHatch(painter, QRect(2, 1, 17, 16), kBackground, origin);
        }
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                QRgb expected = qRgb(0, 0, 0);
                if (QRect(2, 1, 17, 16).contains(x, y))
                    expected = IsLine(x - origin.x(), y - origin.y()) ? kLine : kBackground.rgb();
                ASSERT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

// A window onto a document, painted the way the view paints: every repaint composes its
// clip box in a buffer of that size, whose painter maps document (logical) coordinates
// to the buffer, and the buffer is copied into the window.
class ScrollingWindow {
  public:
    ScrollingWindow(QSize client, QSize total) : window_(client, QImage::Format_RGB32) {
        total_ = total;
        window_.fill(Qt::black);
        Repaint(window_.rect());
    }

    // Scrolls by (dx, dy) as a scroll bar does: the old pixels move, the uncovered strips
    // are repainted.
    void ScrollBy(int dx, int dy) {
        scroll_ += QPoint(dx, dy);
        const QImage old = window_.copy();
        window_.fill(Qt::black);
        {
            QPainter painter(&window_);
            painter.drawImage(QPoint(-dx, -dy), old);
        }
        const QRect all = window_.rect();
        if (dx > 0)
            Repaint(QRect(all.width() - dx, 0, dx, all.height()));
        if (dx < 0)
            Repaint(QRect(0, 0, -dx, all.height()));
        if (dy > 0)
            Repaint(QRect(0, all.height() - dy, all.width(), dy));
        if (dy < 0)
            Repaint(QRect(0, 0, all.width(), -dy));
    }

    void Repaint(const QRect &clip) {
        QImage buffer(clip.size(), QImage::Format_RGB32);
        buffer.fill(Qt::black);
        {
            QPainter painter(&buffer);
            // Document point (0, 0) sits at window point -scroll, buffer point -scroll - clip.
            painter.translate(-scroll_ - clip.topLeft());
            const QPoint device = painter.transform().map(QPoint(0, 0));
            const QRect fill = HatchFillRect(window_.size(), total_);
            FillDiagCrossHatch(painter, fill, kBackground, HatchBrushOrigin(device));
        }
        QPainter painter(&window_);
        painter.drawImage(clip.topLeft(), buffer);
    }

    const QImage &pixels() const { return window_; }
    QPoint scroll() const { return scroll_; }

  private:
    QImage window_;
    QSize total_;
    QPoint scroll_;
};

QImage WholeDocument(QSize total) {
    QImage document(total, QImage::Format_RGB32);
    QPainter painter(&document);
    FillDiagCrossHatch(painter, document.rect(), kBackground, QPoint(0, 0));
    return document;
}

void ExpectMatchesDocument(const ScrollingWindow &window, const QImage &document) {
    const QImage expected = document.copy(QRect(window.scroll(), window.pixels().size()));
    ASSERT_EQ(window.pixels(), expected)
        << "scrolled to " << window.scroll().x() << "," << window.scroll().y();
}

TEST(HatchFill, SeamlessAcrossScrollingAndPartialRepaints) {
    const QSize total(300, 260), client(61, 47);
    const QImage document = WholeDocument(total);
    ScrollingWindow window(client, total);
    ExpectMatchesDocument(window, document);
    const QPoint steps[] = {{1, 0},  {0, 3},   {13, 0},  {0, 7}, {5, 11},  {-3, 0},
                            {0, -9}, {-7, -5}, {17, 23}, {9, 1}, {-1, -1}, {40, 33}};
    for (QPoint step : steps) {
        window.ScrollBy(step.x(), step.y());
        ExpectMatchesDocument(window, document);
    }
    // Repaints of strips that do not start on a multiple of 8.
    for (QRect clip : {QRect(5, 7, 13, 9), QRect(0, 33, 61, 1), QRect(59, 0, 2, 47)}) {
        window.Repaint(clip);
        ExpectMatchesDocument(window, document);
    }
}

} // namespace
