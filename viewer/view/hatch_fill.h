// The view's background: the HS_DIAGCROSS hatch, 45-degree lines both ways repeating every
// 8 pixels in light grey over an opaque background colour, with its pattern tied to a
// brush origin in device pixels so that every repainted strip joins the rest seamlessly.
#ifndef TRIMORA_VIEWER_HATCH_FILL_H
#define TRIMORA_VIEWER_HATCH_FILL_H

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

// RGB(191, 191, 191): the colour of the hatch lines.
inline constexpr QRgb kHatchLineColour = 0xFFBFBFBFu;
// The pattern repeats every this many pixels in both directions.
inline constexpr int kHatchPeriod = 8;

// The brush origin for a view whose logical (0, 0) lies at device point `deviceOrigin`:
// each coordinate modulo 8, the remainder taking the sign of the dividend (-13 gives -5).
QPoint HatchBrushOrigin(QPoint deviceOrigin);

// The rectangle the view hatches, in logical coordinates: from (0, 0), as wide and high
// as the client area or the scroll total, whichever is larger, so that it covers whatever
// part of the document is visible.
QRect HatchFillRect(QSize clientSize, QSize totalSize);

// Fills `rect` (logical coordinates of `painter`) with the hatch over `background`. The
// pattern's (0, 0) lies at `brushOrigin`, in device pixels of the painter's device, as a
// GDI brush origin does; the painter's own brush origin and transform are left as they were.
// The painter's world transform must be a translation (the view maps one logical unit to
// one device pixel).
void FillDiagCrossHatch(QPainter &painter, const QRect &rect, const QColor &background,
                        QPoint brushOrigin);

#endif
