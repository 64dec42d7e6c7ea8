// Block transfers of decoded bitmaps onto the playback target, with the raster operations
// that metafiles use to build transparency out of masks (AND, OR, XOR).
#include <algorithm>
#include <cmath>

#include "metafile_canvas.h"

namespace imaging::metafile {

namespace {

QPainter::CompositionMode SourceRop(uint32_t rop) {
    switch (rop) {
    case kRopSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case kRopSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case kRopSrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case kRopNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case kRopSrcErase:
        return QPainter::RasterOp_SourceAndNotDestination;
    case kRopNotSrcErase:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case kRopMergePaint:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

bool UsesSource(uint32_t rop) {
    // A raster operation reads the source when its result differs between source bits 0
    // and 1: bits 16..23 hold the truth table, and source selects the 0xCC pattern.
    const uint32_t table = (rop >> 16) & 0xFF;
    return ((table >> 2) & 0x33) != (table & 0x33);
}

} // namespace

void Canvas::DrawBitmap(const QImage &source, const QRectF &sourceRect, QPointF destination,
                        QSizeF destinationSize, uint32_t rop, double opacity) {
    if (source.isNull() || !UsesSource(rop)) {
        PatBlt(QRectF(destination, destinationSize), rop);
        return;
    }
    QRectF src = sourceRect.normalized().intersected(QRectF(source.rect()));
    if (src.isEmpty() || sourceRect.width() == 0 || sourceRect.height() == 0)
        return;
    if (destinationSize.width() == 0 || destinationSize.height() == 0)
        return;
    // Source pixels -> logical units -> output pixels. A part of the source cut off by the
    // image's edges keeps its place inside the destination.
    const double sx = destinationSize.width() / sourceRect.width();
    const double sy = destinationSize.height() / sourceRect.height();
    QTransform toLogical = QTransform::fromTranslate(-sourceRect.x(), -sourceRect.y()) *
                           QTransform::fromScale(sx, sy) *
                           QTransform::fromTranslate(destination.x(), destination.y());
    QTransform toOutput = toLogical * LogicalToOutput();
    QRectF bounds = toOutput.mapRect(src);
    if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) ||
        !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) ||
        std::fabs(bounds.left()) > (1 << 22) || std::fabs(bounds.top()) > (1 << 22) ||
        bounds.width() > (1 << 22) || bounds.height() > (1 << 22))
        return;
    if (inPath_ || !Spend(bounds))
        return;
    painter_.save();
    painter_.setTransform(toOutput);
    painter_.setCompositionMode(SourceRop(rop));
    painter_.setOpacity(std::clamp(opacity, 0.0, 1.0));
    painter_.drawImage(src, source, src);
    painter_.restore();
    drew_ = true;
}

} // namespace imaging::metafile
