// Text output of the playback device context: the logical font mapped to an installed
// font, alignment to the reference point, per-character advances, escapement, opaque
// backgrounds and clipping rectangles.
#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include "metafile_canvas.h"

namespace imaging::metafile {

namespace {

// Metafiles name Windows fonts; the installed families stand in for them by kind.
QString FallbackFamily(const FontSpec &font) {
    const QString face = font.faceName.toLower();
    const int family = font.pitchAndFamily & 0xF0;
    const bool fixedPitch = (font.pitchAndFamily & 0x03) == 1;
    if (face.contains("courier") || face.contains("mono") || face.contains("consol") ||
        face.contains("fixed") || family == 0x30 || fixedPitch)
        return QStringLiteral("DejaVu Sans Mono");
    if (face.contains("times") || face.contains("roman") || face.contains("serif") ||
        face.contains("georgia") || face.contains("garamond") || face.contains("book") ||
        face.contains("cambria") || family == 0x10)
        return QStringLiteral("DejaVu Serif");
    return QStringLiteral("DejaVu Sans");
}

// Only installed families are handed to Qt: a made-up face name would send the font
// matcher searching (and caching) for every one, and the result would depend on the machine
// more than it has to.
QStringList Families(const FontSpec &font) {
    static const QStringList installed = QFontDatabase::families();
    const QString fallback = FallbackFamily(font);
    if (!font.faceName.isEmpty() && installed.contains(font.faceName, Qt::CaseInsensitive))
        return {font.faceName, fallback};
    return {fallback};
}

} // namespace

void Canvas::TextOut(QPointF reference, const QString &text, const std::vector<double> &dx,
                     uint32_t options, const QRectF *box) {
    if (QGuiApplication::instance() == nullptr)
        return;
    if (inPath_)
        return;
    if (options & kEtoGlyphIndex)
        return; // glyph numbers of a font we do not have: nothing sensible to draw
    if (state_.textAlign & kTaUpdateCp)
        reference = state_.position;
    DrawTextRun(text, dx, reference, options, box);
}

void Canvas::DrawTextRun(const QString &text, const std::vector<double> &dx, QPointF reference,
                         uint32_t options, const QRectF *box) {
    const QTransform toOutput = LogicalToOutput();
    const QSizeF scale = DeviceScale();
    const double limit = 2.0 * std::max(target_.width(), target_.height()) + 16;

    painter_.save();
    painter_.setBackgroundMode(Qt::TransparentMode);
    if (box != nullptr) {
        QPolygonF deviceBox = toOutput.map(QPolygonF(box->normalized()));
        QRectF deviceRect = deviceBox.boundingRect();
        if (std::isfinite(deviceRect.width()) && std::isfinite(deviceRect.height())) {
            if ((options & kEtoOpaque) && Spend(deviceRect)) {
                QPainterPath area;
                area.addPolygon(deviceBox);
                painter_.fillPath(area, state_.bkColor);
                drew_ = true;
            }
            if (options & kEtoClipped) {
                QPainterPath area;
                area.addPolygon(deviceBox);
                painter_.setClipPath(area, Qt::IntersectClip);
            }
        }
    }

    const QPointF origin = toOutput.map(reference);
    if (text.isEmpty() || !std::isfinite(origin.x()) || !std::isfinite(origin.y()) ||
        std::fabs(origin.x()) > limit * 4 || std::fabs(origin.y()) > limit * 4) {
        painter_.restore();
        return;
    }

    const FontSpec &spec = state_.font;
    double pixels = std::fabs(spec.height) * scale.height();
    if (spec.height > 0)
        pixels *= 0.86; // a positive height is the cell; the em is that less the leading
    if (spec.height == 0)
        pixels = 16;
    if (!std::isfinite(pixels) || pixels < 1)
        pixels = 1;
    pixels = std::min(pixels, limit);

    QFont font;
    font.setFamilies(Families(spec));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp(spec.weight == 0 ? 400 : spec.weight, 100, 900)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    // No merging: a character the font lacks shows as a box rather than sending the font
    // matcher through every installed font, which is slow and machine-dependent.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setKerning(false);
    const QFontMetricsF metrics(font);

    // Advances in output pixels: the file's own when it gives them, else the font's.
    std::vector<double> advances(static_cast<size_t>(text.size()));
    double total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        double a = static_cast<size_t>(i) < dx.size() ? dx[static_cast<size_t>(i)] * scale.width()
                                                      : metrics.horizontalAdvance(text.at(i));
        if (!std::isfinite(a))
            a = 0;
        advances[static_cast<size_t>(i)] = a;
        total += a;
    }
    if (dx.empty())
        total = metrics.horizontalAdvance(text);

    double x = 0;
    switch (state_.textAlign & kTaHorizontalMask) {
    case kTaRight:
        x = -total;
        break;
    case kTaCenter:
        x = -total / 2;
        break;
    default:
        break;
    }
    double y = metrics.ascent();
    switch (state_.textAlign & kTaVerticalMask) {
    case kTaBottom:
        y = -metrics.descent();
        break;
    case kTaBaseline:
        y = 0;
        break;
    default:
        break;
    }

    // Charge the run's box, generously, before drawing glyphs.
    const double extent = std::fabs(total) + metrics.height() * (1.0 + text.size() * 0.1);
    if (!Spend(QRectF(origin.x() - extent, origin.y() - extent, 2 * extent, 2 * extent))) {
        painter_.restore();
        return;
    }
    painter_.translate(origin);
    if (spec.escapement != 0)
        painter_.rotate(-spec.escapement / 10.0);
    if (state_.bkMode == kBkOpaque && !(options & kEtoOpaque)) {
        painter_.fillRect(QRectF(x, y - metrics.ascent(), total, metrics.height()), state_.bkColor);
    }
    painter_.setFont(font);
    painter_.setPen(state_.textColor);
    if (dx.empty()) {
        painter_.drawText(QPointF(x, y), text);
    } else {
        double at = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            painter_.drawText(QPointF(at, y), QString(text.at(i)));
            at += advances[static_cast<size_t>(i)];
        }
    }
    painter_.restore();
    drew_ = true;

    if (state_.textAlign & kTaUpdateCp) {
        const double unit = scale.width() > 0 ? scale.width() : 1;
        const double advance = total / unit;
        if ((state_.textAlign & kTaHorizontalMask) == kTaRight)
            state_.position.rx() -= advance;
        else if ((state_.textAlign & kTaHorizontalMask) != kTaCenter)
            state_.position.rx() += advance;
    }
}

} // namespace imaging::metafile
