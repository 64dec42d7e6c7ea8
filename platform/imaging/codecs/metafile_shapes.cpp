// Lines, polygons, rectangles, ellipses and arcs of the playback device context, and how
// the selected pen and brush become Qt's pen and brush in output pixels.
#include <algorithm>
#include <cmath>

#include "metafile_canvas.h"

namespace imaging::metafile {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Far enough outside any output image to be invisible, near enough that Qt's fixed-point
// rasteriser never sees coordinates it cannot represent.
constexpr double kCoordinateLimit = 1 << 22;
// Dashed lines longer than this are drawn solid: a hostile file must not make the dash
// stroker emit billions of segments.
constexpr double kMaxDashedExtent = 1 << 16;

// Requires every edge to be finite and within 2^22 pixels. Shapes that fail this are still filled
// after clipping, but are not stroked.
bool InRange(const QRectF &r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom()) && std::fabs(r.left()) < kCoordinateLimit &&
           std::fabs(r.right()) < kCoordinateLimit && std::fabs(r.top()) < kCoordinateLimit &&
           std::fabs(r.bottom()) < kCoordinateLimit;
}

// A weaker check than InRange, used to drop paths whose bounds contain NaN or infinity before any
// drawing.
bool AllFinite(const QRectF &r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Hatch codes 0..5 map to Qt's six hatch patterns; any other code fills solid.
Qt::BrushStyle HatchStyle(uint32_t hatch) {
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    case 5:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

// The angle, as QPainterPath::arcTo counts it, where the line from the box's centre towards
// `p` meets the ellipse inscribed in the box.
double RadialAngle(const QRectF &box, QPointF p) {
    QPointF c = box.center();
    double rx = box.width() / 2, ry = box.height() / 2;
    if (rx == 0 || ry == 0)
        return 0;
    // The offsets are divided by the radii so the angle is measured on the ellipse's own circle,
    // and y is negated because image y grows downwards. In box (0,0,200,100), point (200,50) gives
    // 0 and point (100,0) gives 90.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / kPi;
}

} // namespace

// The width is converted to output pixels with LinearScale and capped at four times the target's
// longer side. Default caps and joins are round. Dashes are applied only to cosmetic or wide pens
// whose bounds stay under kMaxDashedExtent.
QPen Canvas::DevicePen(const QRectF &deviceBounds) const {
    const PenSpec &spec = state_.pen;
    const uint32_t style = spec.style & kPsStyleMask;
    if (style == kPsNull)
        return Qt::NoPen;
    QPen pen(spec.color);
    double width = spec.width * LinearScale();
    const double limit = 4.0 * std::max(target_.width(), target_.height());
    // Widths under 1.5 pixels, and a NaN width, are drawn as Qt's one-pixel cosmetic pen.
    const bool cosmetic = !(width >= 1.5);
    pen.setWidthF(cosmetic ? 0.0 : std::min(width, limit));
    switch (spec.style & kPsEndCapMask) {
    case kPsEndCapSquare:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case kPsEndCapFlat:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (spec.style & kPsJoinMask) {
    case kPsJoinBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case kPsJoinMiter:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    // The extent is the width plus the height of the device bounds; beyond 65536 the pen is
    // returned solid.
    if (deviceBounds.width() + deviceBounds.height() > kMaxDashedExtent)
        return pen;
    // Dash lengths in pixels as a display driver draws them; Qt counts in pen widths.
    QList<qreal> pattern;
    // User-style, inside-frame and solid pens leave this switch with no dash pattern.
    switch (style) {
    case kPsDash:
        pattern = {18, 6};
        break;
    case kPsDot:
    case kPsAlternate:
        pattern = {3, 3};
        break;
    case kPsDashDot:
        pattern = {9, 6, 3, 6};
        break;
    case kPsDashDotDot:
        pattern = {9, 3, 3, 3, 3, 3};
        break;
    default:
        return pen;
    }
    // Qt multiplies dash lengths by the pen width, so wide pens divide by 3 with a minimum of 1:
    // {18, 6} becomes {6, 2}.
    if (!cosmetic) {
        for (qreal &v : pattern)
            v = std::max<qreal>(1.0, v / 3.0);
    }
    pen.setDashPattern(pattern);
    return pen;
}

// A pattern brush whose bitmap could not be decoded fills mid-grey instead of being dropped;
// unknown styles fill with the brush colour.
QBrush Canvas::DeviceBrush(const BrushSpec &brush) const {
    switch (brush.style) {
    case kBsNull:
        return Qt::NoBrush;
    case kBsHatched:
        return QBrush(brush.color, HatchStyle(brush.hatch));
    case kBsPattern:
    case kBsDibPattern:
    case kBsDibPatternPt:
        if (!brush.pattern.isNull())
            return QBrush(brush.pattern);
        return QBrush(QColor(128, 128, 128));
    default:
        return QBrush(brush.color);
    }
}

// Binary raster operations of the pen and brush. False when nothing is to be drawn.
bool Canvas::ApplyRop2(QPainter &painter, QColor &colour) const {
    // Any composition mode set here stays on the painter, so each caller resets it to SourceOver
    // after drawing. Modes not listed, including the plain copy, draw normally.
    switch (state_.rop2) {
    case 1: // R2_BLACK
        colour = Qt::black;
        break;
    case 16: // R2_WHITE
        colour = Qt::white;
        break;
    case 11: // R2_NOP
        return false;
    case 4: // R2_NOTCOPYPEN
        painter.setCompositionMode(QPainter::RasterOp_NotSource);
        break;
    case 6: // R2_NOT
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case 7: // R2_XORPEN
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case 9: // R2_MASKPEN
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case 10: // R2_NOTXORPEN
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    case 15: // R2_MERGEPEN
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    default:
        break;
    }
    return true;
}

// While a path is being recorded, the shape is added to it instead of being drawn. Otherwise it is
// mapped to output pixels and drawn by PaintDevice.
void Canvas::Paint(const QPainterPath &logicalPath, bool fill, bool stroke) {
    if (inPath_) {
        AddToPath(logicalPath, false);
        return;
    }
    QPainterPath device = LogicalToOutput().map(logicalPath);
    device.setFillRule(logicalPath.fillRule());
    PaintDevice(device, fill, stroke);
}

// The steps run in a fixed order: reject empty or non-finite paths, build the pen, charge Spend
// for the bounds grown by the pen's reach, then fill, then stroke. If Spend refuses, nothing is
// drawn and drew_ is left unchanged.
void Canvas::PaintDevice(const QPainterPath &devicePath, bool fill, bool stroke) {
    if (devicePath.isEmpty())
        return;
    QRectF bounds = devicePath.controlPointRect();
    if (!AllFinite(bounds))
        return;
    QPen pen = DevicePen(bounds);
    const double reach = pen.style() == Qt::NoPen ? 0.0 : pen.widthF() + 1.0;
    if (!Spend(bounds.adjusted(-reach, -reach, reach, reach)))
        return;
    QPainterPath path = devicePath;
    // The device context's fill mode replaces the path's own rule for every shape drawn here.
    path.setFillRule(state_.polyFillMode == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    const bool inRange = InRange(bounds);
    painter_.setBackgroundMode(state_.bkMode == kBkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(state_.bkColor);
    QBrush brush = DeviceBrush(state_.brush);
    if (fill && brush.style() != Qt::NoBrush) {
        QPainterPath area = path;
        // Fills outside the coordinate limit are clipped to the target plus a 16-pixel margin, so
        // the rasteriser only sees coordinates it can represent.
        if (!inRange) {
            QPainterPath window;
            window.addRect(QRectF(target_.rect()).adjusted(-16, -16, 16, 16));
            area = path.intersected(window);
        }
        QColor colour = brush.color();
        if (ApplyRop2(painter_, colour)) {
            // Only solid brushes take the raster operation's colour; hatch and pattern brushes
            // keep their own.
            if (brush.style() == Qt::SolidPattern)
                brush.setColor(colour);
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(brush);
            painter_.drawPath(area);
        }
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (stroke && pen.style() != Qt::NoPen && inRange) {
        QColor colour = pen.color();
        if (ApplyRop2(painter_, colour)) {
            pen.setColor(colour);
            painter_.setPen(pen);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawPath(path);
        }
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Set whenever the budget allowed drawing, even when the raster operation or the flags drew
    // nothing.
    drew_ = true;
}

void Canvas::LineTo(QPointF point) {
    QPainterPath path;
    path.moveTo(state_.position);
    path.lineTo(point);
    if (inPath_)
        AddToPath(path, true);
    else
        Paint(path, false, true);
    // The current position moves to the end point whether the line was drawn or recorded.
    state_.position = point;
}

void Canvas::Polyline(const QPolygonF &points) {
    // With fewer than two points, nothing is drawn.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    Paint(path, false, true);
}

void Canvas::PolylineTo(const QPolygonF &points) {
    if (points.isEmpty())
        return;
    QPainterPath path;
    path.moveTo(state_.position);
    for (const QPointF &p : points)
        path.lineTo(p);
    if (inPath_)
        AddToPath(path, true);
    else
        Paint(path, false, true);
    state_.position = points.back();
}

void Canvas::Polygon(const QPolygonF &points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Paint(path, true, true);
}

// All polygons go into one path so that the fill mode decides overlaps between them; polygons with
// fewer than two points are skipped.
void Canvas::PolyPolygon(const std::vector<QPolygonF> &polygons) {
    QPainterPath path;
    for (const QPolygonF &polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    Paint(path, true, true);
}

void Canvas::PolyPolyline(const std::vector<QPolygonF> &lines) {
    QPainterPath path;
    for (const QPolygonF &line : lines)
        if (line.size() >= 2)
            path.addPolygon(line);
    Paint(path, false, true);
}

// Points after the start are taken in threes. With 7 points and no `to`, point 0 starts the path
// and two curves follow; 1 or 2 points left over are ignored. Only the `to` form starts at, and
// updates, the current position and can add to a recorded path.
void Canvas::PolyBezier(const QPolygonF &points, bool to) {
    QPainterPath path;
    qsizetype i = 0;
    if (to) {
        path.moveTo(state_.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3) {
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
    if (to) {
        if (inPath_)
            AddToPath(path, true);
        else
            Paint(path, false, true);
        state_.position = path.currentPosition();
    } else {
        Paint(path, false, true);
    }
}

void Canvas::PolyDraw(const QPolygonF &points, const std::vector<uint8_t> &types) {
    QPainterPath path;
    path.moveTo(state_.position);
    for (qsizetype i = 0; i < points.size() && static_cast<size_t>(i) < types.size(); ++i) {
        // The value 6 moves, 4 starts a curve that uses this point and the next two, and anything
        // else draws a line; a curve with fewer than three points left becomes a line.
        const uint8_t type = types[static_cast<size_t>(i)] & 0x06;
        if (type == 6) {
            path.moveTo(points[i]);
        } else if (type == 4 && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            path.lineTo(points[i]);
        }
        // After a curve, i has moved to its third point, so that point's close bit decides whether
        // the figure closes.
        if (types[static_cast<size_t>(i)] & 0x01)
            path.closeSubpath();
    }
    if (inPath_)
        AddToPath(path, true);
    else
        Paint(path, false, true);
    state_.position = path.currentPosition();
}

void Canvas::Rectangle(const QRectF &box) {
    QPainterPath path;
    path.addRect(box.normalized());
    Paint(path, true, true);
}

void Canvas::RoundRect(const QRectF &box, QSizeF corner) {
    QRectF r = box.normalized();
    // The corner size gives full ellipse diameters, so each is halved and capped at half the box.
    // A 40×20 corner on a 30×100 box gives radii 15 and 10.
    double rx = std::min(std::fabs(corner.width()) / 2, r.width() / 2);
    double ry = std::min(std::fabs(corner.height()) / 2, r.height() / 2);
    QPainterPath path;
    path.addRoundedRect(r, rx, ry);
    Paint(path, true, true);
}

void Canvas::Ellipse(const QRectF &box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    Paint(path, true, true);
}

QPainterPath Canvas::ArcPath(ArcKind kind, const QRectF &box, QPointF start, QPointF end) const {
    QRectF r = box.normalized();
    double a0 = RadialAngle(r, start);
    double a1 = RadialAngle(r, end);
    double sweep = a1 - a0;
    // The sweep is forced into the drawing direction, and equal angles give a full turn. Going
    // counter-clockwise from 90 to 0 gives -90 + 360 = 270; going clockwise with a sweep of 0
    // gives -360.
    if (state_.clockwiseArcs) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    // Pie closes through the centre, Chord closes straight across, ArcTo first draws a line from
    // the current position, and Arc starts on the ellipse itself.
    switch (kind) {
    case ArcKind::Pie:
        path.moveTo(r.center());
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
        break;
    case ArcKind::Chord:
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
        break;
    case ArcKind::ArcTo:
        path.moveTo(state_.position);
        path.arcTo(r, a0, sweep);
        break;
    case ArcKind::Arc:
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        break;
    }
    return path;
}

void Canvas::ArcShape(ArcKind kind, const QRectF &box, QPointF start, QPointF end) {
    QPainterPath path = ArcPath(kind, box, start, end);
    // Only Pie and Chord are filled; Arc is stroked only, and ArcTo also moves the current
    // position to the arc's end.
    const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    if (kind == ArcKind::ArcTo) {
        if (inPath_)
            AddToPath(path, true);
        else
            Paint(path, false, true);
        state_.position = path.currentPosition();
        return;
    }
    Paint(path, closed, true);
}

void Canvas::AngleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees) {
    if (!std::isfinite(radius) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    // Capping the sweep at ten turns either way bounds the length of the arc path.
    sweepDegrees = std::clamp(sweepDegrees, -3600.0, 3600.0);
    QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.moveTo(state_.position);
    path.arcTo(box, startDegrees, sweepDegrees);
    if (inPath_)
        AddToPath(path, true);
    else
        Paint(path, false, true);
    state_.position = path.currentPosition();
}

void Canvas::SetPixel(QPointF point, const QColor &colour) {
    QPointF p = LogicalToOutput().map(point);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    // Points outside the target are dropped, and the pixel is placed at the truncated integer
    // position.
    if (p.x() < 0 || p.y() < 0 || p.x() >= target_.width() || p.y() >= target_.height())
        return;
    if (!Spend(QRectF(p, QSizeF(1, 1))))
        return;
    painter_.fillRect(QRect(static_cast<int>(p.x()), static_cast<int>(p.y()), 1, 1), colour);
    drew_ = true;
}

void Canvas::FillRect(const QRectF &box, const BrushSpec &brush) {
    // The brush and pen are swapped in only for this fill and restored afterwards, so the selected
    // objects are unchanged.
    BrushSpec saved = state_.brush;
    PenSpec savedPen = state_.pen;
    state_.brush = brush;
    state_.pen.style = kPsNull;
    QPainterPath path;
    path.addRect(box.normalized());
    Paint(path, true, false);
    state_.brush = saved;
    state_.pen = savedPen;
}

void Canvas::FrameRect(const QRectF &box, const BrushSpec &brush, double width, double height) {
    QRectF r = box.normalized();
    // Each thickness is capped at half the box, so opposite strips can meet but never cross. A
    // 10-wide box with a width of 8 gets strips 5 wide.
    width = std::min(std::fabs(width), r.width() / 2);
    height = std::min(std::fabs(height), r.height() / 2);
    FillRect(QRectF(r.left(), r.top(), r.width(), height), brush);
    FillRect(QRectF(r.left(), r.bottom() - height, r.width(), height), brush);
    FillRect(QRectF(r.left(), r.top(), width, r.height()), brush);
    FillRect(QRectF(r.right() - width, r.top(), width, r.height()), brush);
}

void Canvas::InvertRect(const QRectF &box) {
    PatBlt(box, kRopDstInvert);
}

void Canvas::Clear(const QColor &colour) {
    if (!Spend(QRectF(target_.rect())))
        return;
    painter_.fillRect(target_.rect(), colour);
    drew_ = true;
}

void Canvas::PatBlt(const QRectF &box, uint32_t rop) {
    if (rop == kRopNop)
        return;
    QPainterPath logical;
    logical.addRect(box.normalized());
    QPainterPath device = LogicalToOutput().map(logical);
    QRectF bounds = device.controlPointRect();
    if (!AllFinite(bounds))
        return;
    if (!InRange(bounds)) {
        QPainterPath window;
        window.addRect(QRectF(target_.rect()).adjusted(-16, -16, 16, 16));
        device = device.intersected(window);
    }
    // Spend is charged with the bounds measured before any clipping.
    if (!Spend(bounds))
        return;
    QBrush brush = DeviceBrush(state_.brush);
    switch (rop) {
    case kRopBlackness:
        brush = QBrush(Qt::black);
        break;
    case kRopWhiteness:
        brush = QBrush(Qt::white);
        break;
    // Inverting ignores the source colour, so the white brush only gives the painter something to
    // draw. Pattern invert XORs the selected brush with the destination.
    case kRopDstInvert:
        brush = QBrush(Qt::white);
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case kRopPatInvert:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        break;
    }
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(brush);
    painter_.drawPath(device);
    // The mode is reset after every block fill, so later drawing starts from normal painting.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drew_ = true;
}

} // namespace imaging::metafile
