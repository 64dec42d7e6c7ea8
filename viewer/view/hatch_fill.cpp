// The diagonal cross hatch; see hatch_fill.h.
#include "hatch_fill.h"

#include <algorithm>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QTransform>

namespace {

// One period of the pattern: a line pixel where x = y or x + y = 7 (mod 8), so that the
// tiles meet in unbroken diagonals. The gaps are the background, opaque.
QImage HatchTile(const QColor &background) {
    QImage tile(kHatchPeriod, kHatchPeriod, QImage::Format_RGB32);
    const QRgb gap = background.rgb();
    for (int y = 0; y < kHatchPeriod; ++y) {
        auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
        for (int x = 0; x < kHatchPeriod; ++x)
            line[x] = (x == y || x + y == kHatchPeriod - 1) ? kHatchLineColour : gap;
    }
    return tile;
}

} // namespace

QPoint HatchBrushOrigin(QPoint deviceOrigin) {
    // C++ integer remainder already takes the sign of the dividend.
    return {deviceOrigin.x() % kHatchPeriod, deviceOrigin.y() % kHatchPeriod};
}

QRect HatchFillRect(QSize clientSize, QSize totalSize) {
    return QRect(0, 0, std::max(clientSize.width(), totalSize.width()),
                 std::max(clientSize.height(), totalSize.height()));
}

void FillDiagCrossHatch(QPainter &painter, const QRect &rect, const QColor &background,
                        QPoint brushOrigin) {
    if (rect.isEmpty())
        return;
    // A Qt brush origin is in logical units; a GDI one in device pixels. Working in device
    // pixels with no transform keeps the GDI meaning whatever translation is in force.
    const QRect deviceRect = painter.worldTransform().mapRect(rect);
    painter.save();
    painter.resetTransform();
    painter.setBrushOrigin(brushOrigin);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(deviceRect, QBrush(HatchTile(background)));
    painter.restore();
}
