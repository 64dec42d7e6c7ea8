// The playback device context: mapping modes, the state stack, clipping and paths.
// Drawing primitives are in metafile_shapes.cpp, bitmaps in metafile_bitmap.cpp and text
// in metafile_text.cpp.
#include "metafile_canvas.h"

#include <algorithm>
#include <cmath>

namespace imaging::metafile {

namespace {

// Deep enough for any real drawing program; a hostile file cannot grow the stack further.
constexpr size_t kMaxSavedStates = 1024;
// The painting budget: this many times the picture's area, and never less than kMinBudget
// pixels. Real drawings stay far below it.
constexpr double kBudgetPictures = 96;
constexpr double kMinBudget = double{1 << 26};

bool Finite(double v) {
    return std::isfinite(v);
}

// Logical units per millimetre of each metric mapping mode.
double MetricUnitsPerMm(int32_t mode) {
    switch (mode) {
    case kMmLoMetric:
        return 10.0;
    case kMmHiMetric:
        return 100.0;
    case kMmLoEnglish:
        return 100.0 / 25.4;
    case kMmHiEnglish:
        return 1000.0 / 25.4;
    case kMmTwips:
        return 1440.0 / 25.4;
    default:
        return 0;
    }
}

} // namespace

Canvas::Canvas(QImage &target, bool fixedViewport)
    : target_(target), fixedViewport_(fixedViewport) {
    painter_.begin(&target_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    budget_ = std::max(kMinBudget,
                       kBudgetPictures * static_cast<double>(target_.width()) * target_.height());
    if (fixedViewport_) {
        state_.mapMode = kMmAnisotropic;
        state_.windowExt = QSizeF(target_.width(), target_.height());
        state_.viewportExt = QSizeF(target_.width(), target_.height());
    }
}

Canvas::~Canvas() {
    painter_.end();
}

void Canvas::SetReferenceDevice(double pixelsPerMmX, double pixelsPerMmY,
                                const QTransform &toOutput) {
    if (Finite(pixelsPerMmX) && pixelsPerMmX > 0)
        pixelsPerMmX_ = pixelsPerMmX;
    if (Finite(pixelsPerMmY) && pixelsPerMmY > 0)
        pixelsPerMmY_ = pixelsPerMmY;
    deviceToOutput_ = toOutput;
}

void Canvas::SetMapMode(int32_t mode) {
    if (fixedViewport_ || mode < kMmText || mode > kMmAnisotropic)
        return;
    state_.mapMode = mode;
}

void Canvas::SetWindowExt(QSizeF extent) {
    if (extent.width() == 0 || extent.height() == 0)
        return;
    state_.windowExt = extent;
}

void Canvas::SetViewportOrg(QPointF origin) {
    if (!fixedViewport_)
        state_.viewportOrg = origin;
}

void Canvas::SetViewportExt(QSizeF extent) {
    if (fixedViewport_ || extent.width() == 0 || extent.height() == 0)
        return;
    state_.viewportExt = extent;
}

void Canvas::OffsetViewportOrg(QPointF delta) {
    if (!fixedViewport_)
        state_.viewportOrg += delta;
}

void Canvas::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0)
        return;
    SetWindowExt(QSizeF(state_.windowExt.width() * xNum / xDenom,
                        state_.windowExt.height() * yNum / yDenom));
}

void Canvas::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0)
        return;
    SetViewportExt(QSizeF(state_.viewportExt.width() * xNum / xDenom,
                          state_.viewportExt.height() * yNum / yDenom));
}

void Canvas::ModifyWorldTransform(const QTransform &xform, uint32_t mode) {
    if (mode != 1 && !(Finite(xform.m11()) && Finite(xform.m12()) && Finite(xform.m21()) &&
                       Finite(xform.m22()) && Finite(xform.dx()) && Finite(xform.dy())))
        return;
    switch (mode) {
    case 1:
        state_.world.reset();
        break;
    case 2:
        state_.world = xform * state_.world;
        break;
    case 3:
        state_.world = state_.world * xform;
        break;
    case 4:
        state_.world = xform;
        break;
    default:
        break;
    }
}

QTransform Canvas::LogicalToOutput() const {
    double sx = 1, sy = 1;
    const int32_t mode = fixedViewport_ ? kMmAnisotropic : state_.mapMode;
    if (double perMm = MetricUnitsPerMm(mode); perMm > 0) {
        sx = pixelsPerMmX_ / perMm;
        sy = -pixelsPerMmY_ / perMm;
    } else if (mode == kMmIsotropic || mode == kMmAnisotropic) {
        sx = state_.viewportExt.width() / state_.windowExt.width();
        sy = state_.viewportExt.height() / state_.windowExt.height();
        if (mode == kMmIsotropic) {
            double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    QTransform page(sx, 0, 0, sy, state_.viewportOrg.x() - state_.windowOrg.x() * sx,
                    state_.viewportOrg.y() - state_.windowOrg.y() * sy);
    return state_.world * page * deviceToOutput_;
}

double Canvas::LinearScale() const {
    QTransform t = LogicalToOutput();
    double det = std::fabs(t.m11() * t.m22() - t.m12() * t.m21());
    double s = std::sqrt(det);
    return Finite(s) ? s : 0;
}

QSizeF Canvas::DeviceScale() const {
    QTransform t = LogicalToOutput();
    double x = std::hypot(t.m11(), t.m12());
    double y = std::hypot(t.m21(), t.m22());
    return QSizeF(Finite(x) ? x : 0, Finite(y) ? y : 0);
}

bool Canvas::Spend(const QRectF &deviceBounds) {
    if (painted_ > budget_)
        return false;
    const QRectF visible = deviceBounds.intersected(QRectF(target_.rect()));
    painted_ += 1.0 + (visible.isValid() ? visible.width() * visible.height() : 0.0);
    return true;
}

void Canvas::SaveDC() {
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(state_);
}

void Canvas::RestoreDC(int32_t n) {
    const int64_t count = static_cast<int64_t>(saved_.size());
    int64_t index = n < 0 ? count + n : static_cast<int64_t>(n) - 1;
    if (n == 0 || index < 0 || index >= count)
        return;
    state_ = saved_[static_cast<size_t>(index)];
    saved_.resize(static_cast<size_t>(index));
    ApplyClip();
}

void Canvas::ApplyClip() {
    if (state_.clipped)
        painter_.setClipPath(state_.clip);
    else
        painter_.setClipping(false);
}

void Canvas::IntersectClipRect(const QRectF &rect) {
    QPainterPath box;
    box.addPolygon(LogicalToOutput().map(QPolygonF(rect.normalized())));
    box.closeSubpath();
    if (!state_.clipped) {
        state_.clip = box;
        state_.clipped = true;
    } else {
        state_.clip = state_.clip.intersected(box);
    }
    ApplyClip();
}

void Canvas::ExcludeClipRect(const QRectF &rect) {
    QPainterPath box;
    box.addPolygon(LogicalToOutput().map(QPolygonF(rect.normalized())));
    box.closeSubpath();
    if (!state_.clipped) {
        state_.clip = QPainterPath();
        state_.clip.addRect(QRectF(target_.rect()));
        state_.clipped = true;
    }
    state_.clip = state_.clip.subtracted(box);
    ApplyClip();
}

void Canvas::ResetClip() {
    state_.clipped = false;
    state_.clip = QPainterPath();
    ApplyClip();
}

void Canvas::CombineClip(const QPainterPath &area, int32_t mode) {
    // RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
    QPainterPath current = state_.clip;
    if (!state_.clipped) {
        current = QPainterPath();
        current.addRect(QRectF(target_.rect()));
    }
    switch (mode) {
    case 1:
        state_.clip = current.intersected(area);
        break;
    case 2:
    case 3:
        state_.clip = current.united(area);
        break;
    case 4:
        state_.clip = current.subtracted(area);
        break;
    default:
        state_.clip = area;
        break;
    }
    state_.clipped = true;
    ApplyClip();
}

void Canvas::SelectClipPath(int32_t mode) {
    QPainterPath path = path_;
    path.setFillRule(state_.polyFillMode == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    path_ = QPainterPath();
    inPath_ = false;
    CombineClip(path, mode);
}

void Canvas::SelectDeviceClip(const std::vector<QRectF> &rects, int32_t mode) {
    QPainterPath area;
    for (const QRectF &rect : rects)
        area.addPolygon(deviceToOutput_.map(QPolygonF(rect.normalized())));
    area = area.simplified();
    CombineClip(area, mode);
}

void Canvas::BeginPath() {
    path_ = QPainterPath();
    inPath_ = true;
}

void Canvas::AbortPath() {
    path_ = QPainterPath();
    inPath_ = false;
}

void Canvas::CloseFigure() {
    if (!path_.isEmpty())
        path_.closeSubpath();
}

void Canvas::FillPath() {
    inPath_ = false;
    PaintDevice(path_, true, false);
    path_ = QPainterPath();
}

void Canvas::StrokePath() {
    inPath_ = false;
    PaintDevice(path_, false, true);
    path_ = QPainterPath();
}

void Canvas::StrokeAndFillPath() {
    inPath_ = false;
    PaintDevice(path_, true, true);
    path_ = QPainterPath();
}

void Canvas::AddToPath(const QPainterPath &logicalPath, bool connect) {
    QPainterPath device = LogicalToOutput().map(logicalPath);
    if (connect && !path_.isEmpty() && device.elementCount() > 0 &&
        device.elementAt(0).isMoveTo()) {
        // A line segment continues the open figure instead of starting a new one.
        for (int i = 1; i < device.elementCount(); ++i) {
            const QPainterPath::Element &e = device.elementAt(i);
            if (e.isLineTo())
                path_.lineTo(e.x, e.y);
            else if (e.isMoveTo())
                path_.moveTo(e.x, e.y);
            else if (e.type == QPainterPath::CurveToElement && i + 2 < device.elementCount()) {
                const auto &c2 = device.elementAt(i + 1);
                const auto &p = device.elementAt(i + 2);
                path_.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(p.x, p.y));
                i += 2;
            }
        }
    } else {
        path_.addPath(device);
    }
    drew_ = true;
}

} // namespace imaging::metafile
