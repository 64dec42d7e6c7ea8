// The playback device context shared by the WMF and EMF players: the GDI drawing state
// (mapping mode, window and viewport, world transform, selected pen, brush and font,
// colours, modes, clip, current position, path), its save/restore stack, and the drawing
// operations, rendered with QPainter onto a white QImage.
//
// Geometry arrives in logical units. It is built as a QPainterPath in logical space, mapped
// to output pixels with LogicalToOutput() and painted with an identity painter transform,
// so that pens, hatches and text are sized in output pixels the way GDI sizes them on its
// device. Antialiasing is off: edges stay crisp, fills keep their exact colours and thin
// lines survive the reduction to 1 bit that this program's documents go through.
#ifndef TRIMORA_METAFILE_CANVAS_H
#define TRIMORA_METAFILE_CANVAS_H

#include <cstdint>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include "metafile_objects.h"

namespace imaging::metafile {

enum : int32_t {
    kMmText = 1,
    kMmLoMetric = 2,
    kMmHiMetric = 3,
    kMmLoEnglish = 4,
    kMmHiEnglish = 5,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8,
};

enum : int32_t { kBkTransparent = 1, kBkOpaque = 2 };
enum : int32_t { kFillAlternate = 1, kFillWinding = 2 };

// Text alignment flags.
enum : uint32_t {
    kTaUpdateCp = 1,
    kTaRight = 2,
    kTaCenter = 6,
    kTaHorizontalMask = 6,
    kTaBottom = 8,
    kTaBaseline = 24,
    kTaVerticalMask = 24,
};

// ExtTextOut options.
enum : uint32_t {
    kEtoOpaque = 0x0002,
    kEtoClipped = 0x0004,
    kEtoGlyphIndex = 0x0010,
    kEtoPdy = 0x2000,
};

// Raster operations of the block transfers.
enum : uint32_t {
    kRopSrcCopy = 0x00CC0020,
    kRopSrcPaint = 0x00EE0086,
    kRopSrcAnd = 0x008800C6,
    kRopSrcInvert = 0x00660046,
    kRopSrcErase = 0x00440328,
    kRopNotSrcCopy = 0x00330008,
    kRopNotSrcErase = 0x001100A6,
    kRopMergePaint = 0x00BB0226,
    kRopPatCopy = 0x00F00021,
    kRopPatInvert = 0x005A0049,
    kRopDstInvert = 0x00550009,
    kRopBlackness = 0x00000042,
    kRopWhiteness = 0x00FF0062,
    kRopNop = 0x00AA0029,
};

struct DcState {
    int32_t mapMode = kMmText;
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
    QTransform world;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int32_t bkMode = kBkOpaque;
    int32_t polyFillMode = kFillAlternate;
    uint32_t textAlign = 0;
    int32_t rop2 = 13; // R2_COPYPEN
    bool clockwiseArcs = false;
    QPointF position;
    bool clipped = false;
    QPainterPath clip; // output pixels
};

class Canvas {
  public:
    // Draws onto `target`, which the caller has filled white. `fixedViewport`: the WMF
    // convention, where the window always maps onto the whole target and the file's
    // mapping-mode and viewport records are ignored.
    Canvas(QImage &target, bool fixedViewport);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    DcState &State() { return state_; }
    const DcState &State() const { return state_; }

    // ----- mapping ------------------------------------------------------------------
    // EMF: pixels per millimetre of the reference device (for the metric modes) and the
    // transform from reference-device pixels to output pixels.
    void SetReferenceDevice(double pixelsPerMmX, double pixelsPerMmY, const QTransform &toOutput);
    void SetMapMode(int32_t mode);
    void SetWindowOrg(QPointF origin) { state_.windowOrg = origin; }
    void SetWindowExt(QSizeF extent);
    void SetViewportOrg(QPointF origin);
    void SetViewportExt(QSizeF extent);
    void OffsetWindowOrg(QPointF delta) { state_.windowOrg += delta; }
    void OffsetViewportOrg(QPointF delta);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // mode: 1 identity, 2 left-multiply, 3 right-multiply, 4 set.
    void ModifyWorldTransform(const QTransform &xform, uint32_t mode);
    QTransform LogicalToOutput() const;

    // ----- state stack --------------------------------------------------------------
    void SaveDC();
    // n < 0: relative to the top; n > 0: the n-th saved state. Invalid values do nothing.
    void RestoreDC(int32_t n);

    // ----- clipping (rectangles in logical units) ------------------------------------
    void IntersectClipRect(const QRectF &rect);
    void ExcludeClipRect(const QRectF &rect);
    void ResetClip();
    void SelectClipPath(int32_t mode);
    // A clip region given as rectangles in reference-device pixels (EMF), combined with
    // the current clip by `mode` (1 and, 2 or, 4 diff, 5 copy; 3 xor is taken as or).
    void SelectDeviceClip(const std::vector<QRectF> &rects, int32_t mode);

    // ----- drawing -------------------------------------------------------------------
    void MoveTo(QPointF point) { state_.position = point; }
    void LineTo(QPointF point);
    void Polyline(const QPolygonF &points);
    void PolylineTo(const QPolygonF &points);
    void Polygon(const QPolygonF &points);
    void PolyPolygon(const std::vector<QPolygonF> &polygons);
    void PolyPolyline(const std::vector<QPolygonF> &lines);
    // 1 + 3n points, or 3n points continuing from the current position when `to`.
    void PolyBezier(const QPolygonF &points, bool to);
    // Points with their PolyDraw types (move 6, line 2, bezier 4, | 1 closes the figure),
    // starting from the current position.
    void PolyDraw(const QPolygonF &points, const std::vector<uint8_t> &types);
    void Rectangle(const QRectF &box);
    void RoundRect(const QRectF &box, QSizeF corner);
    void Ellipse(const QRectF &box);
    enum class ArcKind { Arc, ArcTo, Pie, Chord };
    void ArcShape(ArcKind kind, const QRectF &box, QPointF start, QPointF end);
    void AngleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees);
    void SetPixel(QPointF point, const QColor &colour);
    // Fills a logical rectangle or a region's box with a brush (FillRgn, PaintRgn).
    void FillRect(const QRectF &box, const BrushSpec &brush);
    void FrameRect(const QRectF &box, const BrushSpec &brush, double width, double height);
    void InvertRect(const QRectF &box);
    // A block transfer without a source: the raster operation with the selected brush.
    void PatBlt(const QRectF &box, uint32_t rop);
    // A block transfer of `source` (rows top-down), part `sourceRect` (pixels), onto the
    // logical rectangle at `destination` of size `destinationSize` (negative mirrors).
    // `opacity` scales the source's alpha (AlphaBlend's constant alpha).
    void DrawBitmap(const QImage &source, const QRectF &sourceRect, QPointF destination,
                    QSizeF destinationSize, uint32_t rop, double opacity = 1.0);

    // A path in logical units filled with the selected brush and/or outlined with the
    // selected pen (EMF+ drawing, which brings its own geometry).
    void DrawPath(const QPainterPath &logicalPath, bool fill, bool stroke) {
        Paint(logicalPath, fill, stroke);
    }
    // Fills the whole picture (inside the clip) with a colour.
    void Clear(const QColor &colour);

    // ----- paths ---------------------------------------------------------------------
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();

    // ----- text ----------------------------------------------------------------------
    // Draws `text` at the logical reference point (or the current position under
    // TA_UPDATECP). `dx`: logical advances per character (may be empty). `box`: the
    // ExtTextOut rectangle for ETO_OPAQUE and ETO_CLIPPED, or null. Skipped when no
    // QGuiApplication exists, since fonts need one.
    void TextOut(QPointF reference, const QString &text, const std::vector<double> &dx,
                 uint32_t options, const QRectF *box);

    // True once any drawing operation reached the target (or a path).
    bool DrewSomething() const { return drew_; }

  private:
    void Paint(const QPainterPath &logicalPath, bool fill, bool stroke);
    void PaintDevice(const QPainterPath &devicePath, bool fill, bool stroke);
    void AddToPath(const QPainterPath &logicalPath, bool connect);
    QPen DevicePen(const QRectF &deviceBounds) const;
    QBrush DeviceBrush(const BrushSpec &brush) const;
    bool ApplyRop2(QPainter &painter, QColor &colour) const;
    void ApplyClip();
    void CombineClip(const QPainterPath &area, int32_t mode);
    double LinearScale() const;
    QSizeF DeviceScale() const;
    void DrawTextRun(const QString &text, const std::vector<double> &dx, QPointF reference,
                     uint32_t options, const QRectF *box);
    QPainterPath ArcPath(ArcKind kind, const QRectF &box, QPointF start, QPointF end) const;
    // Charges the visible part of `deviceBounds` to the painting budget; false when the
    // budget is spent and nothing more may be painted. The budget is many times the
    // picture's area, so that a file of countless full-page fills cannot keep the decoder
    // busy for minutes, while real drawings stay far below it.
    bool Spend(const QRectF &deviceBounds);

    QImage &target_;
    QPainter painter_;
    bool fixedViewport_;
    double pixelsPerMmX_ = 96.0 / 25.4;
    double pixelsPerMmY_ = 96.0 / 25.4;
    QTransform deviceToOutput_;
    DcState state_;
    std::vector<DcState> saved_;
    bool inPath_ = false;
    QPainterPath path_; // output pixels
    bool drew_ = false;
    double painted_ = 0; // pixels covered so far, by the bounding boxes of what was painted
    double budget_ = 0;
};

} // namespace imaging::metafile

#endif
