// EMF playback: the dispatch over record types, state records, lines, shapes, paths and
// regions.
#include <vector>

#include "emf_format.h"
#include "emf_player.h"

namespace imaging::metafile {

namespace {

// Rectangles of a region: more than this is not a drawing but an attack on the clipper.
constexpr uint64_t kMaxRegionRects = 1 << 14;

// The rectangles of a RegionData structure (header of 32 bytes, then left, top, right,
// bottom quadruples) at `at`, limited to the bytes present.
std::vector<QRectF> RegionRects(const ByteView &r, size_t at, size_t dataSize) {
    // The region header is 32 bytes, with the rectangle count at offset 8.
    std::vector<QRectF> rects;
    ByteView data = r.Sub(at, dataSize);
    if (!data.Has(0, 32))
        return rects;
    const uint64_t count = data.U32(8);
    // More than 16384 rectangles, or fewer bytes than count × 16, gives an empty list. Partial
    // regions are not returned.
    if (count > kMaxRegionRects || !data.Has(32, static_cast<size_t>(count) * 16))
        return rects;
    rects.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < count; ++i)
        rects.push_back(EmfRect(data, 32 + i * 16));
    return rects;
}

QTransform ReadXform(const ByteView &r, size_t at) {
    // The six floats at `at` are passed in the same order as QTransform's arguments m11, m12, m21,
    // m22, dx, dy.
    return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                      r.F32(at + 20));
}

} // namespace

void EmfPlayer::Play(const EmfRecord &record) {
    const ByteView &r = record.bytes;
    DcState &state = canvas_.State();
    // Each record's fields begin at offset 8, after its type and size, so Has(8, n) checks the n
    // bytes that the case then reads.
    switch (record.type) {
    case kEmrSetWindowExtEx:
        if (r.Has(8, 8))
            canvas_.SetWindowExt(QSizeF(r.S32(8), r.S32(12)));
        break;
    case kEmrSetWindowOrgEx:
        if (r.Has(8, 8))
            canvas_.SetWindowOrg(EmfPoint(r, 8));
        break;
    case kEmrSetViewportExtEx:
        if (r.Has(8, 8))
            canvas_.SetViewportExt(QSizeF(r.S32(8), r.S32(12)));
        break;
    case kEmrSetViewportOrgEx:
        if (r.Has(8, 8))
            canvas_.SetViewportOrg(EmfPoint(r, 8));
        break;
    case kEmrScaleViewportExtEx:
        // The four values are passed as they appear in the record. Any zero divisor is the
        // canvas's to handle.
        if (r.Has(8, 16))
            canvas_.ScaleViewportExt(r.S32(8), r.S32(12), r.S32(16), r.S32(20));
        break;
    case kEmrScaleWindowExtEx:
        if (r.Has(8, 16))
            canvas_.ScaleWindowExt(r.S32(8), r.S32(12), r.S32(16), r.S32(20));
        break;
    case kEmrSetMapMode:
        if (r.Has(8, 4))
            canvas_.SetMapMode(r.S32(8));
        break;
    case kEmrSetBkMode:
        if (r.Has(8, 4))
            state.bkMode = r.S32(8);
        break;
    case kEmrSetPolyFillMode:
        if (r.Has(8, 4))
            state.polyFillMode = r.S32(8);
        break;
    case kEmrSetRop2:
        if (r.Has(8, 4))
            state.rop2 = r.S32(8);
        break;
    case kEmrSetTextAlign:
        if (r.Has(8, 4))
            state.textAlign = r.U32(8);
        break;
    case kEmrSetTextColor:
        if (r.Has(8, 4))
            state.textColor = EmfColorRef(r.U32(8));
        break;
    case kEmrSetBkColor:
        if (r.Has(8, 4))
            state.bkColor = EmfColorRef(r.U32(8));
        break;
    case kEmrSetArcDirection:
        if (r.Has(8, 4))
            state.clockwiseArcs = r.U32(8) == 2;
        break;
    case kEmrMoveToEx:
        if (r.Has(8, 8))
            canvas_.MoveTo(EmfPoint(r, 8));
        break;
    case kEmrLineTo:
        if (r.Has(8, 8))
            canvas_.LineTo(EmfPoint(r, 8));
        break;
    case kEmrSetPixelV:
        if (r.Has(8, 12))
            canvas_.SetPixel(EmfPoint(r, 8), EmfColorRef(r.U32(16)));
        break;
    case kEmrExcludeClipRect:
        if (r.Has(8, 16))
            canvas_.ExcludeClipRect(EmfRect(r, 8));
        break;
    case kEmrIntersectClipRect:
        if (r.Has(8, 16))
            canvas_.IntersectClipRect(EmfRect(r, 8));
        break;
    case kEmrExtSelectClipRgn:
        PlayClipRegion(r);
        break;
    case kEmrSaveDc:
        canvas_.SaveDC();
        break;
    case kEmrRestoreDc:
        if (r.Has(8, 4))
            canvas_.RestoreDC(r.S32(8));
        break;
    case kEmrSetWorldTransform:
        if (r.Has(8, 24))
            canvas_.ModifyWorldTransform(ReadXform(r, 8), 4);
        break;
    case kEmrModifyWorldTransform:
        if (r.Has(8, 28))
            canvas_.ModifyWorldTransform(ReadXform(r, 8), r.U32(32));
        break;
    case kEmrPolygon:
    case kEmrPolyline:
    case kEmrPolyBezier:
    case kEmrPolyBezierTo:
    case kEmrPolylineTo:
        // The plain records carry 32-bit points (wide), and the 16 variants carry 16-bit points.
        PlayPoly(record, true);
        break;
    case kEmrPolygon16:
    case kEmrPolyline16:
    case kEmrPolyBezier16:
    case kEmrPolyBezierTo16:
    case kEmrPolylineTo16:
        PlayPoly(record, false);
        break;
    case kEmrPolyPolygon:
    case kEmrPolyPolyline:
        PlayPolyPoly(record, true);
        break;
    case kEmrPolyPolygon16:
    case kEmrPolyPolyline16:
        PlayPolyPoly(record, false);
        break;
    case kEmrPolyDraw:
        PlayPolyDraw(r, true);
        break;
    case kEmrPolyDraw16:
        PlayPolyDraw(r, false);
        break;
    case kEmrRectangle:
        if (r.Has(8, 16))
            canvas_.Rectangle(EmfRect(r, 8));
        break;
    case kEmrEllipse:
        if (r.Has(8, 16))
            canvas_.Ellipse(EmfRect(r, 8));
        break;
    case kEmrRoundRect:
        if (r.Has(8, 24))
            canvas_.RoundRect(EmfRect(r, 8), QSizeF(r.S32(24), r.S32(28)));
        break;
    case kEmrArc:
        PlayArc(r, Canvas::ArcKind::Arc);
        break;
    case kEmrArcTo:
        PlayArc(r, Canvas::ArcKind::ArcTo);
        break;
    case kEmrChord:
        PlayArc(r, Canvas::ArcKind::Chord);
        break;
    case kEmrPie:
        PlayArc(r, Canvas::ArcKind::Pie);
        break;
    case kEmrAngleArc:
        if (r.Has(8, 20))
            canvas_.AngleArc(EmfPoint(r, 8), r.U32(16), r.F32(20), r.F32(24));
        break;
    case kEmrBeginPath:
        canvas_.BeginPath();
        break;
    case kEmrEndPath:
        canvas_.EndPath();
        break;
    case kEmrAbortPath:
        canvas_.AbortPath();
        break;
    case kEmrCloseFigure:
        canvas_.CloseFigure();
        break;
    case kEmrFillPath:
        canvas_.FillPath();
        break;
    case kEmrStrokePath:
        canvas_.StrokePath();
        break;
    case kEmrStrokeAndFillPath:
        canvas_.StrokeAndFillPath();
        break;
    case kEmrSelectClipPath:
        if (r.Has(8, 4))
            canvas_.SelectClipPath(r.S32(8));
        break;
    case kEmrFillRgn:
    case kEmrFrameRgn:
    case kEmrInvertRgn:
    case kEmrPaintRgn:
        PlayRegion(record);
        break;
    case kEmrSelectObject:
        if (r.Has(8, 4))
            Select(r.U32(8));
        break;
    case kEmrDeleteObject:
        if (r.Has(8, 4))
            objects_.Delete(r.U32(8));
        break;
    case kEmrCreatePen:
        CreatePen(r);
        break;
    case kEmrExtCreatePen:
        CreateExtPen(r);
        break;
    case kEmrCreateBrushIndirect:
        CreateBrush(r);
        break;
    case kEmrCreateMonoBrush:
    case kEmrCreateDibPatternBrushPt:
        CreateDibBrush(r);
        break;
    case kEmrCreatePalette:
        // A palette has no drawing effect, but it is stored as an Other object so its slot is
        // filled. Select ignores objects of that kind.
        if (r.Has(8, 4)) {
            GdiObject palette;
            palette.kind = GdiObject::Kind::Other;
            objects_.Put(r.U32(8), palette);
        }
        break;
    case kEmrExtCreateFontIndirectW:
        CreateFont(r);
        break;
    case kEmrExtTextOutA:
        PlayText(r, false);
        break;
    case kEmrExtTextOutW:
        PlayText(r, true);
        break;
    case kEmrBitBlt:
        PlayBitBlt(r, false);
        break;
    case kEmrStretchBlt:
        PlayBitBlt(r, true);
        break;
    case kEmrStretchDiBits:
        PlayStretchDiBits(r);
        break;
    case kEmrSetDiBitsToDevice:
        PlaySetDiBitsToDevice(r);
        break;
    case kEmrAlphaBlend:
        PlayAlphaBlend(r, false);
        break;
    case kEmrTransparentBlt:
        PlayAlphaBlend(r, true);
        break;
    case 70: // comment
        // Comments are played as EMF+ only when the player was built for an EMF+ only file and the
        // comment is recognised as EMF+.
        if (playPlus_ && IsEmfPlusComment(r))
            plus_.PlayComment(r);
        break;
    default:
        break; // unknown or without visible effect: skipped by its size
    }
}

void EmfPlayer::PlayPoly(const EmfRecord &record, bool wide) {
    const ByteView &r = record.bytes;
    // Layout: bounds at 8 (16 bytes), point count at 24, points from 28.
    if (!r.Has(24, 4))
        return;
    const uint64_t count = r.U32(24);
    const size_t pointSize = wide ? 8 : 4;
    // For example, 3 points of 16 bits need 12 bytes from 28, so the record must be at least 40
    // bytes.
    if (count > r.size() || !r.Has(28, static_cast<size_t>(count) * pointSize))
        return;
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 28 + i * pointSize;
        points.append(wide ? EmfPoint(r, at) : QPointF(r.S16(at), r.S16(at + 2)));
    }
    switch (record.type) {
    case kEmrPolygon:
    case kEmrPolygon16:
        canvas_.Polygon(points);
        break;
    case kEmrPolyline:
    case kEmrPolyline16:
        canvas_.Polyline(points);
        break;
    case kEmrPolyBezier:
    case kEmrPolyBezier16:
        canvas_.PolyBezier(points, false);
        break;
    case kEmrPolyBezierTo:
    case kEmrPolyBezierTo16:
        canvas_.PolyBezier(points, true);
        break;
    // Play sends only five pairs of record types here, so this branch is PolylineTo and
    // PolylineTo16.
    default:
        canvas_.PolylineTo(points);
        break;
    }
}

void EmfPlayer::PlayPolyPoly(const EmfRecord &record, bool wide) {
    const ByteView &r = record.bytes;
    // Layout: polygon count at 24, total point count at 28, one 32-bit count per polygon from 32,
    // then all the points.
    if (!r.Has(24, 8))
        return;
    const uint64_t polygons = r.U32(24);
    const uint64_t total = r.U32(28);
    const size_t pointSize = wide ? 8 : 4;
    if (polygons > r.size() || total > r.size() || !r.Has(32, static_cast<size_t>(polygons) * 4))
        return;
    // For example, 2 polygons with counts 3 and 2 and a total of 5 put 16-bit points from byte 40
    // to 60.
    size_t at = 32 + static_cast<size_t>(polygons) * 4;
    if (!r.Has(at, static_cast<size_t>(total) * pointSize))
        return;
    std::vector<QPolygonF> all;
    all.reserve(static_cast<size_t>(polygons));
    uint64_t used = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const uint64_t count = r.U32(32 + i * 4);
        // used never exceeds total, so the subtraction cannot wrap. A count that overruns the
        // total drops the whole record before anything is drawn. Points beyond the sum of the
        // counts are ignored.
        if (count > total - used)
            return;
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(count));
        for (size_t k = 0; k < count; ++k, at += pointSize)
            points.append(wide ? EmfPoint(r, at) : QPointF(r.S16(at), r.S16(at + 2)));
        used += count;
        all.push_back(std::move(points));
    }
    if (record.type == kEmrPolyPolygon || record.type == kEmrPolyPolygon16)
        canvas_.PolyPolygon(all);
    else
        canvas_.PolyPolyline(all);
}

void EmfPlayer::PlayPolyDraw(const ByteView &r, bool wide) {
    if (!r.Has(24, 4))
        return;
    const uint64_t count = r.U32(24);
    const size_t pointSize = wide ? 8 : 4;
    // All the points come first, then one type byte per point, so count × (pointSize + 1) covers
    // both. For example, 4 wide points fill bytes 28 to 60, and their types fill 60 to 64.
    if (count > r.size() || !r.Has(28, static_cast<size_t>(count) * (pointSize + 1)))
        return;
    QPolygonF points;
    std::vector<uint8_t> types;
    points.reserve(static_cast<qsizetype>(count));
    types.reserve(static_cast<size_t>(count));
    const size_t typesAt = 28 + static_cast<size_t>(count) * pointSize;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 28 + i * pointSize;
        points.append(wide ? EmfPoint(r, at) : QPointF(r.S16(at), r.S16(at + 2)));
        types.push_back(r.U8(typesAt + i));
    }
    canvas_.PolyDraw(points, types);
}

void EmfPlayer::PlayArc(const ByteView &r, Canvas::ArcKind kind) {
    if (!r.Has(8, 32))
        return;
    // The box is at 8, the start point at 24 and the end point at 32. Has(8, 32) reaches byte 40.
    canvas_.ArcShape(kind, EmfRect(r, 8), EmfPoint(r, 24), EmfPoint(r, 32));
}

void EmfPlayer::PlayRegion(const EmfRecord &record) {
    const ByteView &r = record.bytes;
    // The region size is at 24. PaintRgn and InvertRgn have their region at 28 and use the current
    // brush.
    if (!r.Has(24, 4))
        return;
    const size_t dataSize = r.U32(24);
    BrushSpec brush = canvas_.State().brush;
    size_t dataAt = 28;
    // FillRgn adds a brush index at 28 and its region at 32. FrameRgn also has a frame width and
    // height at 32 and 36, with its region at 40.
    if (record.type == kEmrFillRgn || record.type == kEmrFrameRgn) {
        if (!r.Has(28, 4))
            return;
        const GdiObject *object = objects_.Get(r.U32(28));
        if (r.U32(28) & 0x80000000u) {
            // Stock brushes: keep it simple, the common ones are black, white and grey.
            const uint32_t stock = r.U32(28) & 0x7FFFFFFFu;
            const int grey[] = {255, 192, 128, 64, 0};
            // Stock values of 5 or more keep the current brush.
            if (stock < 5) {
                brush = BrushSpec{};
                brush.color = QColor(grey[stock], grey[stock], grey[stock]);
            }
        } else if (object != nullptr && object->kind == GdiObject::Kind::Brush) {
            brush = object->brush;
        } else {
            // An empty slot, or a slot holding something other than a brush, draws nothing.
            return;
        }
        dataAt = record.type == kEmrFrameRgn ? 40 : 32;
    }
    const std::vector<QRectF> rects = RegionRects(r, dataAt, dataSize);
    for (const QRectF &rect : rects) {
        switch (record.type) {
        case kEmrInvertRgn:
            canvas_.InvertRect(rect);
            break;
        case kEmrFrameRgn:
            // Rectangles exist only if region data begins at 40, so the bytes from 32 to 40 read
            // here are within the record.
            canvas_.FrameRect(rect, brush, r.S32(32), r.S32(36));
            break;
        default:
            canvas_.FillRect(rect, brush);
            break;
        }
    }
}

void EmfPlayer::PlayClipRegion(const ByteView &r) {
    if (!r.Has(8, 8))
        return;
    // Layout: region size at 8, mode at 12, region data from 16.
    const size_t dataSize = r.U32(8);
    const int32_t mode = r.S32(12);
    if (dataSize == 0) {
        // An empty region resets the clip only with mode 5. With any other mode the record does
        // nothing.
        if (mode == 5)
            canvas_.ResetClip();
        return;
    }
    // A region that fails RegionRects' checks reaches SelectDeviceClip as an empty list, with the
    // record's mode.
    canvas_.SelectDeviceClip(RegionRects(r, 16, dataSize), mode);
}

void PlayEmf(ByteView file, const EmfPlan &plan, Canvas &canvas) {
    // The object table is sized by the header's handle count, and EMF+ comments are played only
    // for EMF+ only files. The player lasts for this one walk, which starts at the first record
    // after the header.
    EmfPlayer player(canvas, plan.objectSlots, plan.emfPlusOnly);
    bool reachedEnd = false;
    WalkEmfRecords(file, plan.recordsAt, reachedEnd,
                   [&](const EmfRecord &record) { player.Play(record); });
}

} // namespace imaging::metafile
