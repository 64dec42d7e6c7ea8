// Playback of EMF+ records: objects, transforms and the drawing records, mapped onto the
// same canvas as the classic records. Every record is bounded by its own size and every
// count by the bytes present.
#include "emf_plus_player.h"

#include <algorithm>
#include <cmath>

#include "metafile_charset.h"

namespace imaging::metafile {

namespace {

// Only meaningful in records that take a brush: with this bit the brush field holds an ARGB colour
// instead of an object id.
constexpr uint16_t kFlagSolid = 0x8000;      // brush given as a colour, not an object
constexpr uint16_t kFlagCompressed = 0x4000; // 16-bit integer coordinates
constexpr uint16_t kFlagClose = 0x2000;      // DrawLines: close the figure
// Same bit as kFlagClose; the record type decides which meaning applies.
constexpr uint16_t kFlagAppend = 0x2000;     // transforms: multiply after, not before
// ReadPoints refuses point lists with this bit, so such records draw nothing.
constexpr uint16_t kFlagRelative = 0x0800;   // relative coordinates, not supported
// Bounds saved_ so a run of unmatched saves cannot grow it without limit; saves past this count
// are dropped.
constexpr size_t kMaxSavedStates = 1024;

QColor Argb(uint32_t v) {
    return QColor::fromRgba(v);
}

// Compressed points are two 16-bit integers; otherwise two 32-bit floats.
size_t PointSize(uint16_t flags) {
    return (flags & kFlagCompressed) ? 4 : 8;
}

bool ReadPoints(const ByteView &d, size_t at, uint64_t count, uint16_t flags, QPolygonF &out) {
    if (flags & kFlagRelative)
        return false;
    const size_t size = PointSize(flags);
    // A point takes at least 4 bytes, so a count above the view's size can never fit; checking
    // that first also keeps count * size from overflowing.
    if (count > d.size() || !d.Has(at, static_cast<size_t>(count) * size))
        return false;
    out.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t p = at + i * size;
        if (flags & kFlagCompressed)
            out.append(QPointF(d.S16(p), d.S16(p + 2)));
        else
            out.append(QPointF(d.F32(p), d.F32(p + 4)));
    }
    return true;
}

// Reads x, y, width and height; compressed rectangles are four 16-bit integers.
bool ReadRect(const ByteView &d, size_t at, uint16_t flags, QRectF &out) {
    if (flags & kFlagCompressed) {
        if (!d.Has(at, 8))
            return false;
        out = QRectF(d.S16(at), d.S16(at + 2), d.S16(at + 4), d.S16(at + 6));
    } else {
        if (!d.Has(at, 16))
            return false;
        out = QRectF(d.F32(at), d.F32(at + 4), d.F32(at + 8), d.F32(at + 12));
    }
    // Integers are always finite, so this only rejects float rectangles holding infinities or
    // NaNs.
    return std::isfinite(out.x()) && std::isfinite(out.y()) && std::isfinite(out.width()) &&
           std::isfinite(out.height());
}

size_t RectSize(uint16_t flags) {
    return (flags & kFlagCompressed) ? 8 : 16;
}

// Integer mean per channel, rounding down: 255 and 0 give 127.
QColor Mix(const QColor &a, const QColor &b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                  (a.alpha() + b.alpha()) / 2);
}

// Brush object layout: version at 0, brush type at 4, type-specific data from 8. Every brush is
// reduced to one colour, plus a hatch style for hatches.
bool ParseBrush(const ByteView &d, BrushSpec &brush) {
    if (!d.Has(0, 12))
        return false;
    brush = BrushSpec{};
    switch (d.U32(4)) {
    case 0: // solid
        brush.color = Argb(d.U32(8));
        return true;
    case 1: // hatch: style, fore colour, back colour
        if (!d.Has(8, 12))
            return false;
        brush.color = Argb(d.U32(12));
        // Hatch styles above 5 keep the fore colour but get no hatch style.
        if (d.U32(8) <= 5) {
            brush.style = kBsHatched;
            brush.hatch = d.U32(8);
        }
        return true;
    case 3: // path gradient: its centre colour stands for it
        if (!d.Has(8, 12))
            return false;
        brush.color = Argb(d.U32(16));
        return true;
    case 4: // linear gradient: the mean of its two colours
        if (!d.Has(8, 32))
            return false;
        brush.color = Mix(Argb(d.U32(32)), Argb(d.U32(36)));
        return true;
    // Texture and any other type fall back to mid grey and still succeed.
    default: // texture
        brush.color = QColor(128, 128, 128);
        return true;
    }
}

// Pen object: flags at 8, width float at 16, then optional fields from 20 in ascending flag-bit
// order. Each present field must advance at, or every later field and the brush are read from the
// wrong place.
bool ParsePen(const ByteView &d, PenSpec &pen) {
    if (!d.Has(0, 20))
        return false;
    const uint32_t flags = d.U32(8);
    pen = PenSpec{};
    pen.width = d.F32(16);
    // A negative or non-finite width becomes 0.
    if (!std::isfinite(pen.width) || pen.width < 0)
        pen.width = 0;
    uint32_t style = kPsSolid | kPsEndCapFlat | kPsJoinMiter;
    size_t at = 20;
    if (flags & 0x0001)
        at += 24; // transform
    if (flags & 0x0002) {
        // Start cap: 1 maps to the square cap, 2 clears the cap bits to their zero value, and any
        // other value gives a flat cap.
        const uint32_t cap = d.U32(at);
        style = (style & ~kPsEndCapMask) | (cap == 1   ? kPsEndCapSquare
                                            : cap == 2 ? 0u
                                                       : kPsEndCapFlat);
        at += 4;
    }
    if (flags & 0x0004)
        at += 4; // end cap
    if (flags & 0x0008) {
        const uint32_t join = d.U32(at);
        style = (style & ~kPsJoinMask) | (join == 1 ? kPsJoinBevel : join == 2 ? 0u : kPsJoinMiter);
        at += 4;
    }
    if (flags & 0x0010)
        at += 4; // miter limit
    if (flags & 0x0020) {
        const uint32_t line = d.U32(at);
        // Dash styles 1 to 4 are taken over as the same numeric value; 0 and any other value keep
        // the solid style.
        if (line >= 1 && line <= 4)
            style = (style & ~kPsStyleMask) | line;
        at += 4;
    }
    if (flags & 0x0040)
        at += 4; // dashed line cap
    if (flags & 0x0080)
        at += 4; // dash offset
    // Variable-length fields, each a 4-byte count followed by its data. Alignment (0x0200) sits
    // among them as a fixed 4-byte field.
    for (uint32_t counted : {0x0100u, 0x0200u, 0x0400u, 0x0800u, 0x1000u}) {
        if (!(flags & counted))
            continue;
        if (counted == 0x0200) {
            at += 4; // alignment
            continue;
        }
        if (!d.Has(at, 4))
            return false;
        const uint64_t n = d.U32(at);
        // Dash pattern and compound line: counts of floats; custom caps: byte sizes.
        const uint64_t bytes = (counted == 0x0100 || counted == 0x0400) ? n * 4 : n;
        // A length beyond the whole view cannot be present, and rejecting it keeps at from
        // wrapping past the range of size_t.
        if (bytes > d.size())
            return false;
        at += 4 + static_cast<size_t>(bytes);
    }
    pen.style = style;
    // The pen's brush follows all optional data. If it cannot be parsed, the pen keeps its default
    // colour and is still accepted. Example: flags 0x0022 put the start cap at 20, the line style
    // at 24 and the brush at 28.
    BrushSpec brush;
    if (ParseBrush(d.From(at), brush))
        pen.color = brush.color;
    return true;
}

// Path object: point count at 4, flags at 8, points at 12, then one type byte per point.
bool ParsePath(const ByteView &d, QPainterPath &path) {
    if (!d.Has(0, 12))
        return false;
    const uint64_t count = d.U32(4);
    const uint32_t flags = d.U32(8);
    if (flags & 0x1800)
        return false; // run-length types or relative points
    QPolygonF points;
    // 0x4000 in the path's own flags selects 16-bit points and is mapped to the record-level bit
    // that ReadPoints reads.
    const uint16_t pointFlags = (flags & 0x4000) ? kFlagCompressed : 0;
    if (!ReadPoints(d, 12, count, pointFlags, points))
        return false;
    // ReadPoints has already bounded count by the view's size, so this product cannot overflow.
    const size_t typesAt = 12 + static_cast<size_t>(count) * PointSize(pointFlags);
    if (!d.Has(typesAt, static_cast<size_t>(count)))
        return false;
    path = QPainterPath();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const uint8_t type = d.U8(typesAt + static_cast<size_t>(i));
        // Low three bits: 0 starts a figure, 3 is the first of three Bézier points, and anything
        // else draws a line.
        switch (type & 0x07) {
        case 0:
            path.moveTo(points[i]);
            break;
        case 3:
            // A Bézier point without two following points adds no segment.
            if (i + 2 < points.size()) {
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
                i += 2;
            }
            break;
        default:
            path.lineTo(points[i]);
            break;
        }
        // Read after the Bézier step has advanced i, so for a Bézier the close bit comes from the
        // type byte of its third point.
        if (d.U8(typesAt + static_cast<size_t>(i)) & 0x80)
            path.closeSubpath();
    }
    return true;
}

// A cardinal spline through the points, as Bézier segments.
QPainterPath Curve(const QPolygonF &p, double tension, bool closed) {
    QPainterPath path;
    const qsizetype n = p.size();
    if (n < 2)
        return path;
    // Open curves repeat the end points beyond either end. Closed curves wrap, and the double
    // modulo keeps at(-1) at p[n-1].
    auto at = [&](qsizetype i) {
        if (closed)
            return p[(i % n + n) % n];
        return p[std::clamp<qsizetype>(i, 0, n - 1)];
    };
    // Each control point lies a third of the tension along the chord between the neighbours.
    // Example: open points (0,0),(3,0),(6,3) with tension 0.5 give t = 1/6, so the first segment
    // gets c1 = (0.5,0) and c2 = (3,0) - (6,3)/6 = (2,-0.5). Tension 0 gives straight lines.
    const double t = tension / 3.0;
    path.moveTo(p[0]);
    // A closed curve gets one more segment, from the last point back to the first.
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * t;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * t;
        path.cubicTo(c1, c2, at(i + 1));
    }
    if (closed)
        path.closeSubpath();
    return path;
}

} // namespace

// The comment's data size at 8 counts the 4-byte EMF+ identifier at 12. The EMF+ records therefore
// start at 16 and span dataSize - 4 bytes.
void EmfPlusPlayer::PlayComment(const ByteView &record) {
    const uint64_t dataSize = record.U32(8);
    if (dataSize < 4 || dataSize > record.size() - 12)
        return;
    ByteView data = record.Sub(16, static_cast<size_t>(dataSize) - 4);
    size_t at = 0;
    // Each EMF+ record holds type, flags, a total size that includes its 12-byte header, and a
    // payload size. A size below 12, or one that runs past the data, stops the whole comment.
    while (data.Has(at, 12)) {
        const uint16_t type = data.U16(at);
        const uint16_t flags = data.U16(at + 2);
        const uint32_t size = data.U32(at + 4);
        const uint32_t payload = data.U32(at + 8);
        if (size < 12 || size > data.size() - at)
            return;
        // The payload is cut to what the record size covers: size 28 with a declared payload of 40
        // gives 16 bytes.
        Play(type, flags, data.Sub(at + 12, std::min<size_t>(payload, size - 12)));
        at += size;
    }
}

// Gives device pixels per page unit at the header's dpi. Example: points at 96 dpi give 96 / 72 =
// 1.33.
double EmfPlusPlayer::UnitScale(uint32_t unit, bool vertical) const {
    const double dpi = vertical ? dpiY_ : dpiX_;
    switch (unit) {
    case 3:
        return dpi / 72.0; // point
    case 4:
        return dpi; // inch
    case 5:
        return dpi / 300.0; // document
    case 6:
        return dpi / 25.4; // millimetre
    default:
        return 1.0; // world, display, pixel
    }
}

// Qt maps row vectors, so world_ * page applies the world transform first and then the page scale.
// Every drawing path calls this before drawing, so transform records only change members and never
// the canvas directly.
void EmfPlusPlayer::ApplyTransform() {
    const QTransform page = QTransform::fromScale(pageScale_ * UnitScale(pageUnit_, false),
                                                  pageScale_ * UnitScale(pageUnit_, true));
    canvas_.ModifyWorldTransform(world_ * page, 4);
}

// With the solid bit the id itself is the ARGB colour. Otherwise it must name a slot that holds a
// brush object.
bool EmfPlusPlayer::Brush(bool solid, uint32_t id, BrushSpec &brush) const {
    if (solid) {
        brush = BrushSpec{};
        brush.color = Argb(id);
        return true;
    }
    if (id >= objects_.size() || objects_[id].kind != Object::Kind::Brush)
        return false;
    brush = objects_[id].brush;
    return true;
}

bool EmfPlusPlayer::Pen(uint32_t id, PenSpec &pen) const {
    if (id >= objects_.size() || objects_[id].kind != Object::Kind::Pen)
        return false;
    pen = objects_[id].pen;
    return true;
}

// The pen is set to null so only the interior is painted. The canvas state is overwritten and not
// restored, so the next Fill or Stroke sets it again.
void EmfPlusPlayer::Fill(const QPainterPath &path, const BrushSpec &brush) {
    ApplyTransform();
    DcState &state = canvas_.State();
    state.brush = brush;
    state.pen.style = kPsNull;
    canvas_.DrawPath(path, true, false);
}

// A null brush leaves the path's interior unpainted.
void EmfPlusPlayer::Stroke(const QPainterPath &path, const PenSpec &pen) {
    ApplyTransform();
    DcState &state = canvas_.State();
    state.pen = pen;
    state.brush.style = kBsNull;
    canvas_.DrawPath(path, false, true);
}

// The object id is the low six bits, which matches the 64 slots, and the object type is in bits 8
// to 14. A failed parse still overwrites the slot with kind None, so later lookups of that id
// fail.
void EmfPlusPlayer::StoreObject(uint16_t flags, const ByteView &data) {
    const uint32_t id = flags & 0x3F;
    const uint32_t kind = (flags >> 8) & 0x7F;
    Object object;
    if (flags & 0x8000) {
        objects_[id] = object; // continued over several records: not supported
        return;
    }
    switch (kind) {
    case 1:
        if (ParseBrush(data, object.brush))
            object.kind = Object::Kind::Brush;
        break;
    case 2:
        if (ParsePen(data, object.pen))
            object.kind = Object::Kind::Pen;
        break;
    case 3:
        if (ParsePath(data, object.path))
            object.kind = Object::Kind::Path;
        break;
    case 6:
        // Font object: em size at 4, size unit at 8, style bits at 12, name length in UTF-16 units
        // at 20, and the name from 24.
        if (data.Has(0, 24)) {
            object.kind = Object::Kind::Font;
            object.emSize = data.F32(4);
            object.sizeUnit = data.U32(8);
            const uint32_t style = data.U32(12);
            object.font.weight = (style & 1) ? 700 : 400;
            object.font.italic = (style & 2) != 0;
            object.font.underline = (style & 4) != 0;
            object.font.strikeOut = (style & 8) != 0;
            const uint64_t length = data.U32(20);
            // Bounding length by the data size keeps length * 2 from overflowing.
            if (length <= data.size())
                object.font.faceName =
                    DecodeWideText(data.Sub(24, static_cast<size_t>(length) * 2), 0);
        }
        break;
    default:
        break;
    }
    objects_[id] = object;
}

// Only the world transform and page unit and scale are saved; the clip and the canvas state are
// not.
void EmfPlusPlayer::Push(uint32_t id) {
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(SavedState{id, world_, pageUnit_, pageScale_});
}

void EmfPlusPlayer::Pop(uint32_t id) {
    // Searches from the newest entry. Restoring drops that entry and every later one, so inner
    // saves close together with their outer one. An id not on the stack changes nothing.
    for (size_t i = saved_.size(); i-- > 0;) {
        if (saved_[i].id == id) {
            world_ = saved_[i].world;
            pageUnit_ = saved_[i].pageUnit;
            pageScale_ = saved_[i].pageScale;
            saved_.resize(i);
            return;
        }
    }
}

// Payload: brush at 0, string format at 4, character count at 8, a float layout rectangle at 12,
// and UTF-16 text at 28. The font is the object named by the low six flag bits.
void EmfPlusPlayer::DrawString(uint16_t flags, const ByteView &data) {
    if (!data.Has(0, 28))
        return;
    BrushSpec brush;
    const uint32_t fontId = flags & 0x3F;
    if (!Brush(flags & kFlagSolid, data.U32(0), brush) ||
        objects_[fontId].kind != Object::Kind::Font)
        return;
    const Object &font = objects_[fontId];
    const uint64_t length = data.U32(8);
    QRectF layout;
    if (length > data.size() || !ReadRect(data, 12, 0, layout))
        return;
    const QString text = DecodeWideText(data.Sub(28, static_cast<size_t>(length) * 2), 0);
    // The em size in world units: units other than world are device measures, undone by
    // the page scale.
    double em = font.emSize;
    // Example: a 12-point font (unit 3) at 96 dpi is 16 device pixels. With a millimetre page unit
    // at scale 1 the page factor is 3.78, so em = 4.23 world units, and the page transform scales
    // that back to 16 pixels.
    if (font.sizeUnit != 0) {
        const double page = pageScale_ * UnitScale(pageUnit_, true);
        em = em * UnitScale(font.sizeUnit, true) / (page > 0 ? page : 1);
    }
    if (!std::isfinite(em) || em <= 0)
        return;
    ApplyTransform();
    DcState &state = canvas_.State();
    state.font = font.font;
    // As in GDI, a negative height gives the em height rather than the cell height.
    state.font.height = -em;
    state.textColor = brush.color;
    state.bkMode = kBkTransparent;
    // Zero alignment places the text's top-left corner at the layout rectangle's top-left.
    state.textAlign = 0;
    canvas_.TextOut(layout.topLeft(), text, {}, 0, nullptr);
}

void EmfPlusPlayer::Play(uint16_t type, uint16_t flags, const ByteView &data) {
    // The low six flag bits hold the pen id for draw records and the object id for path records.
    const uint32_t penId = flags & 0x3F;
    const bool solid = (flags & kFlagSolid) != 0;
    BrushSpec brush;
    PenSpec pen;
    QRectF rect;
    QPolygonF points;
    switch (type) {
    case 0x4001: // header: version, flags, logical dpi
        // Both dpi values must be non-zero, or the previous values stay.
        if (data.Has(8, 8) && data.U32(8) > 0 && data.U32(12) > 0) {
            dpiX_ = data.U32(8);
            dpiY_ = data.U32(12);
        }
        break;
    case 0x4008:
        StoreObject(flags, data);
        break;
    case 0x4009: // clear
        if (data.Has(0, 4))
            canvas_.Clear(Argb(data.U32(0)));
        break;
    case 0x400A: { // fill rects
        if (!data.Has(0, 8) || !Brush(solid, data.U32(0), brush))
            break;
        // Each rectangle takes at least 8 bytes, so a count above the data size cannot fit. The
        // check also keeps 8 + i * RectSize from overflowing.
        const uint64_t count = data.U32(4);
        if (count > data.size())
            break;
        QPainterPath path;
        // Stops at the first rectangle that is short or not finite. Those read so far are still
        // filled.
        for (size_t i = 0; i < count && ReadRect(data, 8 + i * RectSize(flags), flags, rect); ++i)
            path.addRect(rect);
        Fill(path, brush);
        break;
    }
    case 0x400B: { // draw rects
        if (!data.Has(0, 4) || !Pen(penId, pen))
            break;
        const uint64_t count = data.U32(0);
        if (count > data.size())
            break;
        QPainterPath path;
        for (size_t i = 0; i < count && ReadRect(data, 4 + i * RectSize(flags), flags, rect); ++i)
            path.addRect(rect);
        Stroke(path, pen);
        break;
    }
    case 0x400C: // fill polygon
        // Brush at 0, count at 4, points at 8; the polygon is always closed.
        if (data.Has(0, 8) && Brush(solid, data.U32(0), brush) &&
            ReadPoints(data, 8, data.U32(4), flags, points)) {
            QPainterPath path;
            path.addPolygon(points);
            path.closeSubpath();
            Fill(path, brush);
        }
        break;
    case 0x400D: // draw lines
        if (data.Has(0, 4) && Pen(penId, pen) && ReadPoints(data, 4, data.U32(0), flags, points)) {
            QPainterPath path;
            path.addPolygon(points);
            if (flags & kFlagClose)
                path.closeSubpath();
            Stroke(path, pen);
        }
        break;
    case 0x400E: // fill ellipse
        // Fill ellipse puts its brush first and the rectangle at 4; draw ellipse has the rectangle
        // at 0.
        if (data.Has(0, 4) && Brush(solid, data.U32(0), brush) && ReadRect(data, 4, flags, rect)) {
            QPainterPath path;
            path.addEllipse(rect);
            Fill(path, brush);
        }
        break;
    case 0x400F: // draw ellipse
        if (Pen(penId, pen) && ReadRect(data, 0, flags, rect)) {
            QPainterPath path;
            path.addEllipse(rect);
            Stroke(path, pen);
        }
        break;
    case 0x4010:   // fill pie
    case 0x4011:   // draw pie
    case 0x4012: { // draw arc
        // Fill pie carries its brush first, which shifts the start angle, the sweep and the
        // rectangle by 4.
        const size_t at = type == 0x4010 ? 4 : 0;
        if (!data.Has(at, 8) || !ReadRect(data, at + 8, flags, rect))
            break;
        // Angles run clockwise from the x axis on a y-down page.
        const double start = -data.F32(at), sweep = -data.F32(at + 4);
        // The angles were negated above because Qt measures them counterclockwise. A start of 90
        // (straight down on the page) becomes -90, which Qt also places at the bottom of the
        // rectangle.
        if (!std::isfinite(start) || !std::isfinite(sweep))
            break;
        QPainterPath path;
        if (type == 0x4012) {
            // The arc begins at its own start point. The pie begins at the centre, and closing the
            // subpath draws the second radius.
            path.arcMoveTo(rect, start);
            path.arcTo(rect, start, sweep);
            if (Pen(penId, pen))
                Stroke(path, pen);
            break;
        }
        path.moveTo(rect.center());
        path.arcTo(rect, start, sweep);
        path.closeSubpath();
        if (type == 0x4010 && Brush(solid, data.U32(0), brush))
            Fill(path, brush);
        else if (type == 0x4011 && Pen(penId, pen))
            Stroke(path, pen);
        break;
    }
    case 0x4014: // fill path
        // The path id is the low six flag bits and the brush is at 0. Draw path instead takes its
        // pen id from the low six bits of the payload's first field.
        if (data.Has(0, 4) && objects_[penId].kind == Object::Kind::Path &&
            Brush(solid, data.U32(0), brush))
            Fill(objects_[penId].path, brush);
        break;
    case 0x4015: // draw path
        if (data.Has(0, 4) && objects_[penId].kind == Object::Kind::Path &&
            Pen(data.U32(0) & 0x3F, pen))
            Stroke(objects_[penId].path, pen);
        break;
    case 0x4016: // fill closed curve: brush, tension, count, points
        // Fields: brush at 0, tension float at 4, count at 8, points at 12.
        if (data.Has(0, 12) && Brush(solid, data.U32(0), brush) &&
            ReadPoints(data, 12, data.U32(8), flags, points))
            Fill(Curve(points, data.F32(4), true), brush);
        break;
    case 0x4017: // draw closed curve: tension, count, points
        if (data.Has(0, 8) && Pen(penId, pen) && ReadPoints(data, 8, data.U32(4), flags, points))
            Stroke(Curve(points, data.F32(0), true), pen);
        break;
    case 0x4018: // draw curve: tension, offset, segments, count, points
        // Points start at 16, after the four leading fields.
        if (data.Has(0, 16) && Pen(penId, pen) && ReadPoints(data, 16, data.U32(12), flags, points))
            Stroke(Curve(points, data.F32(0), false), pen);
        break;
    case 0x4019: // draw Béziers
        if (data.Has(0, 4) && Pen(penId, pen) && ReadPoints(data, 4, data.U32(0), flags, points) &&
            !points.isEmpty()) {
            QPainterPath path;
            path.moveTo(points[0]);
            // Points after the first come in triples, and up to two leftover points are ignored.
            // Example: 6 points give one curve, and points 4 and 5 are dropped.
            for (qsizetype i = 1; i + 2 < points.size(); i += 3)
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
            Stroke(path, pen);
        }
        break;
    case 0x401C:
        DrawString(flags, data);
        break;
    case 0x4025: // save
    case 0x4028: // begin container, no parameters
        // The stack index in the first field pairs this with its restore or end-container record.
        if (data.Has(0, 4))
            Push(data.U32(0));
        break;
    case 0x4026: // restore
    case 0x4029: // end container
        if (data.Has(0, 4))
            Pop(data.U32(0));
        break;
    case 0x4027: { // begin container: destination, source, stack index
        QRectF dest, src;
        if (!ReadRect(data, 0, 0, dest) || !ReadRect(data, 16, 0, src) || !data.Has(32, 4))
            break;
        // Pushed before the mapping, so the matching end container restores the world transform
        // from before it.
        Push(data.U32(32));
        // Maps src onto dest. Example: with src (0,0,100,100) and dest (10,10,50,50), (100,100)
        // scales to (50,50) and shifts to (60,60), dest's far corner. Being prepended, the map
        // applies before the existing world transform. A zero-sized source leaves the world
        // unchanged.
        if (src.width() != 0 && src.height() != 0) {
            const QTransform map =
                QTransform::fromTranslate(-src.x(), -src.y()) *
                QTransform::fromScale(dest.width() / src.width(), dest.height() / src.height()) *
                QTransform::fromTranslate(dest.x(), dest.y());
            world_ = map * world_;
        }
        break;
    }
    case 0x402A: // set world transform
        // Six floats in Qt's order: m11, m12, m21, m22, dx, dy.
        if (data.Has(0, 24))
            world_ = QTransform(data.F32(0), data.F32(4), data.F32(8), data.F32(12), data.F32(16),
                                data.F32(20));
        break;
    case 0x402B:
        world_.reset();
        break;
    case 0x402C: // multiply world transform
        if (data.Has(0, 24)) {
            const QTransform m(data.F32(0), data.F32(4), data.F32(8), data.F32(12), data.F32(16),
                               data.F32(20));
            // With the append bit m applies after the existing transform, otherwise before it.
            world_ = (flags & kFlagAppend) ? world_ * m : m * world_;
        }
        break;
    case 0x402D: // translate
    case 0x402E: // scale
        if (data.Has(0, 8)) {
            const QTransform m = type == 0x402D
                                     ? QTransform::fromTranslate(data.F32(0), data.F32(4))
                                     : QTransform::fromScale(data.F32(0), data.F32(4));
            world_ = (flags & kFlagAppend) ? world_ * m : m * world_;
        }
        break;
    case 0x402F: // rotate
        if (data.Has(0, 4) && std::isfinite(data.F32(0))) {
            QTransform m;
            m.rotate(data.F32(0));
            world_ = (flags & kFlagAppend) ? world_ * m : m * world_;
        }
        break;
    case 0x4030: // page transform: unit in the flags, scale
        // The page unit is the low byte of the flags. A scale that is not positive and finite
        // leaves the page state unchanged.
        if (data.Has(0, 4) && std::isfinite(data.F32(0)) && data.F32(0) > 0) {
            pageUnit_ = flags & 0xFF;
            pageScale_ = data.F32(0);
        }
        break;
    case 0x4031:
        canvas_.ResetClip();
        break;
    case 0x4032: { // clip rectangle, combined by the mode in the flags
        if (!ReadRect(data, 0, 0, rect))
            break;
        // Runs first so the canvas holds the current world and page transform when it takes the
        // rectangle.
        ApplyTransform();
        // Mode is in bits 8 to 11: 0 replaces the clip, 1 intersects and 4 excludes. Any other
        // mode leaves the clip unchanged.
        const uint32_t mode = (flags >> 8) & 0x0F;
        if (mode == 0) {
            canvas_.ResetClip();
            canvas_.IntersectClipRect(rect);
        } else if (mode == 1) {
            canvas_.IntersectClipRect(rect);
        } else if (mode == 4) {
            canvas_.ExcludeClipRect(rect);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace imaging::metafile
