// Playback of WMF records onto the canvas. Parameters are read from each record only after
// checking that the record holds them; a record too short for its fields is skipped.
// WMF stores a call's parameters in reverse order, so y usually precedes x.
#include <algorithm>
#include <vector>

#include "metafile_canvas.h"
#include "metafile_charset.h"
#include "metafile_dib.h"
#include "wmf_format.h"
#include "wmf_records.h"

namespace imaging::metafile {

namespace {

// Parameters start after the 4-byte record size and the 2-byte function, so offset 6 is the first
// parameter word. The literal offsets below (6, 8, 10, …) are kParams, kParams + 2, kParams + 4
// and so on.
constexpr size_t kParams = kRecordHeaderSize;

// A COLORREF holds red in the low byte, then green, then blue, and the top byte is ignored. For
// example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ColorRef(uint32_t v) {
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

// A point stored as x, y.
QPointF PointAt(const ByteView &r, size_t at) {
    // Points in polygon records keep x before y, unlike most call parameters. Callers have already
    // checked that 4 bytes are present at `at`.
    return QPointF(r.S16(at), r.S16(at + 2));
}

// A rectangle stored as bottom, right, top, left (the reverse of the call).
QRectF ReversedRect(const ByteView &r, size_t at) {
    // The rectangle is built from two corners and is not normalised, so a record with left greater
    // than right yields a negative width. Callers check the 8 bytes first.
    const double bottom = r.S16(at), right = r.S16(at + 2);
    const double top = r.S16(at + 4), left = r.S16(at + 6);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Plays records one at a time, in file order, onto the canvas. State records change the canvas's
// DC state, and those changes carry over to later drawing records. Creation records fill the first
// free slot of the object table. Select, delete and region records name objects by slot index.
class WmfPlayer {
  public:
    // The object table's size is fixed here from the plan and is not grown during playback.
    WmfPlayer(Canvas &canvas, uint32_t objectSlots) : canvas_(canvas), objects_(objectSlots) {}

    // Each case checks that the record holds the bytes it reads before it reads them. A record
    // that fails the check changes nothing, and playback carries on with the next record.
    void Play(const WmfRecord &record) {
        const ByteView &r = record.bytes;
        switch (record.function) {
        case kMetaSetBkColor:
            if (r.Has(kParams, 4))
                canvas_.State().bkColor = ColorRef(r.U32(kParams));
            break;
        case kMetaSetBkMode:
            if (r.Has(kParams, 2))
                canvas_.State().bkMode = r.U16(kParams);
            break;
        case kMetaSetMapMode:
            if (r.Has(kParams, 2))
                canvas_.SetMapMode(r.U16(kParams));
            break;
        case kMetaSetRop2:
            if (r.Has(kParams, 2))
                canvas_.State().rop2 = r.U16(kParams);
            break;
        case kMetaSetPolyFillMode:
            if (r.Has(kParams, 2))
                canvas_.State().polyFillMode = r.U16(kParams);
            break;
        case kMetaSetTextColor:
            if (r.Has(kParams, 4))
                canvas_.State().textColor = ColorRef(r.U32(kParams));
            break;
        case kMetaSetTextAlign:
            if (r.Has(kParams, 2))
                canvas_.State().textAlign = r.U16(kParams);
            break;
        case kMetaSetWindowOrg:
            // SetWindowOrg stores y at 6 and x at 8. Reading them in that order puts x first in
            // the point.
            if (r.Has(kParams, 4))
                canvas_.SetWindowOrg(QPointF(r.S16(8), r.S16(6)));
            break;
        case kMetaSetWindowExt:
            if (r.Has(kParams, 4))
                canvas_.SetWindowExt(QSizeF(r.S16(8), r.S16(6)));
            break;
        case kMetaSetViewportOrg:
            if (r.Has(kParams, 4))
                canvas_.SetViewportOrg(QPointF(r.S16(8), r.S16(6)));
            break;
        case kMetaSetViewportExt:
            if (r.Has(kParams, 4))
                canvas_.SetViewportExt(QSizeF(r.S16(8), r.S16(6)));
            break;
        case kMetaOffsetWindowOrg:
            if (r.Has(kParams, 4))
                canvas_.OffsetWindowOrg(QPointF(r.S16(8), r.S16(6)));
            break;
        case kMetaOffsetViewportOrg:
            if (r.Has(kParams, 4))
                canvas_.OffsetViewportOrg(QPointF(r.S16(8), r.S16(6)));
            break;
        case kMetaScaleWindowExt:
            // The four words are stored reversed, from 6 to 12. They are passed from offset 12
            // down to 6, undoing that order.
            if (r.Has(kParams, 8))
                canvas_.ScaleWindowExt(r.S16(12), r.S16(10), r.S16(8), r.S16(6));
            break;
        case kMetaScaleViewportExt:
            if (r.Has(kParams, 8))
                canvas_.ScaleViewportExt(r.S16(12), r.S16(10), r.S16(8), r.S16(6));
            break;
        case kMetaSaveDc:
            // SaveDC carries no parameters, so it needs no length check.
            canvas_.SaveDC();
            break;
        case kMetaRestoreDc:
            // The level is read signed, so a stored 0xFFFF reaches the canvas as -1.
            if (r.Has(kParams, 2))
                canvas_.RestoreDC(r.S16(kParams));
            break;
        case kMetaExcludeClipRect:
            if (r.Has(kParams, 8))
                canvas_.ExcludeClipRect(ReversedRect(r, kParams));
            break;
        case kMetaIntersectClipRect:
            if (r.Has(kParams, 8))
                canvas_.IntersectClipRect(ReversedRect(r, kParams));
            break;
        case kMetaMoveTo:
            if (r.Has(kParams, 4))
                canvas_.MoveTo(QPointF(r.S16(8), r.S16(6)));
            break;
        case kMetaLineTo:
            if (r.Has(kParams, 4))
                canvas_.LineTo(QPointF(r.S16(8), r.S16(6)));
            break;
        case kMetaRectangle:
            if (r.Has(kParams, 8))
                canvas_.Rectangle(ReversedRect(r, kParams));
            break;
        case kMetaEllipse:
            if (r.Has(kParams, 8))
                canvas_.Ellipse(ReversedRect(r, kParams));
            break;
        case kMetaRoundRect:
            if (r.Has(kParams, 12))
                canvas_.RoundRect(ReversedRect(r, kParams + 4), QSizeF(r.S16(8), r.S16(6)));
            break;
        case kMetaArc:
            PlayArc(r, Canvas::ArcKind::Arc);
            break;
        case kMetaPie:
            PlayArc(r, Canvas::ArcKind::Pie);
            break;
        case kMetaChord:
            PlayArc(r, Canvas::ArcKind::Chord);
            break;
        case kMetaSetPixel:
            // The colour takes the first four bytes; y is at 10 and x at 12.
            if (r.Has(kParams, 8))
                canvas_.SetPixel(QPointF(r.S16(12), r.S16(10)), ColorRef(r.U32(kParams)));
            break;
        case kMetaPolygon:
        case kMetaPolyline:
            // Polygon and polyline share one layout: a point count, then the points.
            PlayPoly(r, record.function == kMetaPolygon);
            break;
        case kMetaPolyPolygon:
            PlayPolyPolygon(r);
            break;
        case kMetaTextOut:
            PlayTextOut(r);
            break;
        case kMetaExtTextOut:
            PlayExtTextOut(r);
            break;
        case kMetaPatBlt:
            if (r.Has(kParams, 12))
                canvas_.PatBlt(QRectF(r.S16(16), r.S16(14), r.S16(12), r.S16(10)), r.U32(kParams));
            break;
        case kMetaDibBitBlt:
        case kMetaBitBlt:
            PlayBitBlt(record);
            break;
        case kMetaDibStretchBlt:
        case kMetaStretchBlt:
            PlayStretchBlt(record);
            break;
        case kMetaStretchDib:
            PlayStretchDib(r);
            break;
        case kMetaSetDibToDev:
            PlaySetDibToDev(r);
            break;
        case kMetaSelectObject:
            if (r.Has(kParams, 2))
                Select(r.U16(kParams));
            break;
        case kMetaDeleteObject:
            if (r.Has(kParams, 2))
                objects_.Delete(r.U16(kParams));
            break;
        case kMetaSelectClipRegion:
            PlaySelectClipRegion(r);
            break;
        case kMetaFillRegion:
        case kMetaPaintRegion:
        case kMetaFrameRegion:
        case kMetaInvertRegion:
            PlayRegion(record);
            break;
        case kMetaCreatePenIndirect:
            CreatePen(r);
            break;
        case kMetaCreateBrushIndirect:
            CreateBrush(r);
            break;
        case kMetaCreateFontIndirect:
            CreateFont(r);
            break;
        case kMetaDibCreatePatternBrush:
            CreateDibPatternBrush(r);
            break;
        case kMetaCreateRegion:
            CreateRegion(r);
            break;
        case kMetaCreatePalette:
        case kMetaCreatePatternBrush: {
            // Slots are taken even for objects playback does not use, so that later
            // indices still name the right objects.
            GdiObject object;
            if (record.function == kMetaCreatePatternBrush) {
                object.kind = GdiObject::Kind::Brush;
                object.brush.style = kBsPattern;
            } else {
                object.kind = GdiObject::Kind::Other;
            }
            // A pattern brush placeholder still has kind Brush and style kBsPattern but no
            // pattern, so selecting it still replaces the current brush. A palette becomes
            // Kind::Other, which Select ignores.
            objects_.AddToFirstFree(object);
            break;
        }
        default:
            break; // unknown or without visible effect: skipped by its size
        }
    }

  private:
    // Needs 16 bytes: the end point (y at 6, x at 8), then the start point (y at 10, x at 12),
    // then the bounding rectangle in reversed order at 14.
    void PlayArc(const ByteView &r, Canvas::ArcKind kind) {
        if (!r.Has(kParams, 16))
            return;
        QPointF end(r.S16(8), r.S16(6));
        QPointF start(r.S16(12), r.S16(10));
        canvas_.ArcShape(kind, ReversedRect(r, kParams + 8), start, end);
    }

    void PlayPoly(const ByteView &r, bool polygon) {
        if (!r.Has(kParams, 2))
            return;
        const size_t count = r.U16(kParams);
        // The count is at most 65535, so count * 4 cannot overflow. A record short by even one
        // point draws nothing at all.
        if (!r.Has(kParams + 2, count * 4))
            return;
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(count));
        for (size_t i = 0; i < count; ++i)
            points.append(PointAt(r, kParams + 2 + i * 4));
        if (polygon)
            canvas_.Polygon(points);
        else
            canvas_.Polyline(points);
    }

    // Layout: the polygon count, then one point count per polygon, then every polygon's points in
    // one run; `at` tracks where the next polygon's points begin. For example, with counts 3 and
    // 4, the counts sit at 8 and 10, the first polygon takes bytes 12 to 23 and the second starts
    // at 24.
    void PlayPolyPolygon(const ByteView &r) {
        if (!r.Has(kParams, 2))
            return;
        const size_t polygons = r.U16(kParams);
        if (!r.Has(kParams + 2, polygons * 2))
            return;
        size_t at = kParams + 2 + polygons * 2;
        std::vector<QPolygonF> all;
        all.reserve(polygons);
        for (size_t i = 0; i < polygons; ++i) {
            const size_t count = r.U16(kParams + 2 + i * 2);
            // If any polygon runs past the record, the whole record is dropped, including the
            // polygons already read.
            if (!r.Has(at, count * 4))
                return;
            QPolygonF points;
            points.reserve(static_cast<qsizetype>(count));
            for (size_t k = 0; k < count; ++k)
                points.append(PointAt(r, at + k * 4));
            at += count * 4;
            all.push_back(std::move(points));
        }
        canvas_.PolyPolygon(all);
    }

    // Layout: the byte length, the string padded to an even length, then y and x. For example,
    // length 5 pads to 6, so `after` is 8 + 6 = 14, with y at 14 and x at 16. Only the unpadded
    // bytes are decoded, using the character set of the currently selected font.
    void PlayTextOut(const ByteView &r) {
        if (!r.Has(kParams, 2))
            return;
        const size_t length = r.U16(kParams);
        const size_t padded = (length + 1) & ~size_t{1};
        const size_t after = kParams + 2 + padded;
        if (!r.Has(kParams + 2, padded) || !r.Has(after, 4))
            return;
        QString text =
            DecodeAnsiText(r.Sub(kParams + 2, length), TextCharSet(canvas_.State().font.charSet,
                                                                   canvas_.State().font.faceName));
        // TextOut carries no per-character advances, no options and no clip box.
        canvas_.TextOut(QPointF(r.S16(after + 2), r.S16(after)), text, {}, 0, nullptr);
    }

    // Layout: y at 6, x at 8, length at 10, options at 12, then a rectangle when the opaque or
    // clipped option is set, then the string padded to even, then optional 16-bit advances, one
    // per byte.
    void PlayExtTextOut(const ByteView &r) {
        if (!r.Has(kParams, 8))
            return;
        const QPointF reference(r.S16(8), r.S16(6));
        const size_t length = r.U16(10);
        const uint32_t options = r.U16(12);
        size_t at = kParams + 8;
        QRectF box;
        const bool hasBox = (options & (kEtoOpaque | kEtoClipped)) != 0;
        if (hasBox) {
            if (!r.Has(at, 8))
                return;
            // Unlike ReversedRect, this box is stored left, top, right, bottom.
            box = QRectF(QPointF(r.S16(at), r.S16(at + 2)), QPointF(r.S16(at + 4), r.S16(at + 6)));
            at += 8;
        }
        if (!r.Has(at, length))
            return;
        QString text =
            DecodeAnsiText(r.Sub(at, length), TextCharSet(canvas_.State().font.charSet,
                                                          canvas_.State().font.faceName));
        // Skips the pad byte. For example, length 3 with no box puts the string at 14 to 16 and
        // moves `at` to 14 + 4 = 18, where the advances would start.
        at += (length + 1) & ~size_t{1};
        std::vector<double> dx;
        // The advances are taken only when all `length` of them are present; otherwise dx stays
        // empty and the text is still drawn.
        if (r.Has(at, length * 2) && length > 0) {
            dx.reserve(length);
            for (size_t i = 0; i < length; ++i)
                dx.push_back(r.S16(at + i * 2));
        }
        // Text may hold fewer characters than bytes (a NUL ends it); advances stay per byte.
        canvas_.TextOut(reference, text, dx, options, hasBox ? &box : nullptr);
    }

    // DIBBITBLT/BITBLT: the bitmap is present when the record is longer than the fields.
    void PlayBitBlt(const WmfRecord &record) {
        const ByteView &r = record.bytes;
        // The high byte of a function code holds its parameter word count, so 0x0940 expects 9 + 3
        // header words = 12 words. A record of exactly that size has no bitmap.
        const bool hasBitmap = record.words != static_cast<uint32_t>((record.function >> 8) + 3);
        if (!hasBitmap) {
            if (r.Has(kParams, 16))
                canvas_.PatBlt(QRectF(r.S16(22), r.S16(20), r.S16(18), r.S16(16)), r.U32(kParams));
            return;
        }
        if (!r.Has(kParams, 16))
            return;
        const uint32_t rop = r.U32(kParams);
        // With a bitmap: the raster operation at 6, source y at 10, source x at 12, height at 14,
        // width at 16, destination y at 18, x at 20, and the packed DIB from 22. The destination
        // size equals the source size.
        const double ySrc = r.S16(10), xSrc = r.S16(12);
        const double height = r.S16(14), width = r.S16(16);
        const QPointF dest(r.S16(20), r.S16(18));
        if (record.function != kMetaDibBitBlt)
            return; // device-dependent bitmaps of 16-bit Windows are not drawn
        bool bottomUp = false;
        // False means the colour table is read as colours, not palette indices. The decoder
        // reports the row order through bottomUp, and that is passed on with the source fields to
        // DibSourceRect.
        QImage image = DecodePackedDib(r.From(kParams + 16), false, &bottomUp);
        canvas_.DrawBitmap(image, DibSourceRect(image, bottomUp, xSrc, ySrc, width, height), dest,
                           QSizeF(width, height), rop);
    }

    void PlayStretchBlt(const WmfRecord &record) {
        const ByteView &r = record.bytes;
        const bool hasBitmap = record.words != static_cast<uint32_t>((record.function >> 8) + 3);
        if (!hasBitmap) {
            if (r.Has(kParams, 20))
                canvas_.PatBlt(QRectF(r.S16(26), r.S16(24), r.S16(22), r.S16(20)), r.U32(kParams));
            return;
        }
        // Only the DIB form is drawn. A bitmap record of the other form is dropped.
        if (!r.Has(kParams, 20) || record.function != kMetaDibStretchBlt)
            return;
        const uint32_t rop = r.U32(kParams);
        // Layout: the raster operation at 6, source height 10, width 12, y 14, x 16, destination
        // height 18, width 20, y 22, x 24, and the DIB from 26. The 20-byte check covers
        // everything up to 25.
        const double srcHeight = r.S16(10), srcWidth = r.S16(12);
        const double ySrc = r.S16(14), xSrc = r.S16(16);
        const double destHeight = r.S16(18), destWidth = r.S16(20);
        const QPointF dest(r.S16(24), r.S16(22));
        bool bottomUp = false;
        QImage image = DecodePackedDib(r.From(kParams + 20), false, &bottomUp);
        canvas_.DrawBitmap(image, DibSourceRect(image, bottomUp, xSrc, ySrc, srcWidth, srcHeight),
                           dest, QSizeF(destWidth, destHeight), rop);
    }

    // Layout: the raster operation at 6, colour usage at 10 (1 means palette indices), source
    // height 12, width 14, y 16, x 18, destination height 20, width 22, y 24, x 26, and the DIB
    // from 28.
    void PlayStretchDib(const ByteView &r) {
        if (!r.Has(kParams, 22))
            return;
        const uint32_t rop = r.U32(kParams);
        const bool paletteIndices = r.U16(10) == 1;
        const double srcHeight = r.S16(12), srcWidth = r.S16(14);
        const double ySrc = r.S16(16), xSrc = r.S16(18);
        const double destHeight = r.S16(20), destWidth = r.S16(22);
        const QPointF dest(r.S16(26), r.S16(24));
        bool bottomUp = false;
        QImage image = DecodePackedDib(r.From(kParams + 22), paletteIndices, &bottomUp);
        canvas_.DrawBitmap(image, DibSourceRect(image, bottomUp, xSrc, ySrc, srcWidth, srcHeight),
                           dest, QSizeF(destWidth, destHeight), rop);
    }

    // Layout: colour usage at 6, then the DIB source y at 12 and x at 14, height 16, width 18,
    // destination y 20, x 22, and the DIB from 24. The words at 8 and 10 are not read. It is drawn
    // unscaled with kRopSrcCopy.
    void PlaySetDibToDev(const ByteView &r) {
        if (!r.Has(kParams, 18))
            return;
        const bool paletteIndices = r.U16(6) == 1;
        const double yDib = r.S16(12), xDib = r.S16(14);
        const double height = r.S16(16), width = r.S16(18);
        const QPointF dest(r.S16(22), r.S16(20));
        bool bottomUp = false;
        QImage image = DecodePackedDib(r.From(kParams + 18), paletteIndices, &bottomUp);
        canvas_.DrawBitmap(image, DibSourceRect(image, bottomUp, xDib, yDib, width, height), dest,
                           QSizeF(width, height), kRopSrcCopy);
    }

    void Select(uint32_t index) {
        // An index that names no object is ignored, so the current pen, brush, font and clip stay
        // as they were.
        const GdiObject *object = objects_.Get(index);
        if (object == nullptr)
            return;
        DcState &state = canvas_.State();
        switch (object->kind) {
        case GdiObject::Kind::Pen:
            state.pen = object->pen;
            break;
        case GdiObject::Kind::Brush:
            state.brush = object->brush;
            break;
        case GdiObject::Kind::Font:
            state.font = object->font;
            break;
        case GdiObject::Kind::Region:
            // A region is kept only as its bounding rectangle, so selecting one replaces the whole
            // clip with that rectangle.
            canvas_.ResetClip();
            canvas_.IntersectClipRect(object->region);
            break;
        default:
            break;
        }
    }

    // The clip is reset before the lookup. An index that names no object, or names something that
    // is not a region, therefore clears the clip instead of being ignored.
    void PlaySelectClipRegion(const ByteView &r) {
        if (!r.Has(kParams, 2))
            return;
        const GdiObject *object = objects_.Get(r.U16(kParams));
        canvas_.ResetClip();
        if (object != nullptr && object->kind == GdiObject::Kind::Region)
            canvas_.IntersectClipRect(object->region);
    }

    // The region index is at 6. Invert and paint need only that, and paint uses the currently
    // selected brush. Fill and frame also read a brush index at 8, and frame then reads height at
    // 10 and width at 12, passing width first.
    void PlayRegion(const WmfRecord &record) {
        const ByteView &r = record.bytes;
        if (!r.Has(kParams, 2))
            return;
        const GdiObject *region = objects_.Get(r.U16(kParams));
        if (region == nullptr || region->kind != GdiObject::Kind::Region)
            return;
        if (record.function == kMetaInvertRegion) {
            canvas_.InvertRect(region->region);
            return;
        }
        if (record.function == kMetaPaintRegion) {
            canvas_.FillRect(region->region, canvas_.State().brush);
            return;
        }
        if (!r.Has(kParams + 2, 2))
            return;
        const GdiObject *brush = objects_.Get(r.U16(kParams + 2));
        if (brush == nullptr || brush->kind != GdiObject::Kind::Brush)
            return;
        if (record.function == kMetaFillRegion) {
            canvas_.FillRect(region->region, brush->brush);
        } else if (r.Has(kParams + 4, 4)) {
            canvas_.FrameRect(region->region, brush->brush, r.S16(kParams + 6), r.S16(kParams + 4));
        }
    }

    // Style at 6, width at 8 and colour at 12; the word at 10 is not read. A short record still
    // takes a slot, with default values, so later indices stay aligned.
    void CreatePen(const ByteView &r) {
        GdiObject object;
        object.kind = GdiObject::Kind::Pen;
        if (r.Has(kParams, 10)) {
            object.pen.style = r.U16(kParams);
            object.pen.width = r.S16(kParams + 2);
            object.pen.color = ColorRef(r.U32(kParams + 6));
        }
        objects_.AddToFirstFree(object);
    }

    // Style at 6, colour at 8 and hatch at 12.
    void CreateBrush(const ByteView &r) {
        GdiObject object;
        object.kind = GdiObject::Kind::Brush;
        if (r.Has(kParams, 8)) {
            object.brush.style = r.U16(kParams);
            object.brush.color = ColorRef(r.U32(kParams + 2));
            object.brush.hatch = r.U16(kParams + 6);
        }
        objects_.AddToFirstFree(object);
    }

    void CreateDibPatternBrush(const ByteView &r) {
        GdiObject object;
        object.kind = GdiObject::Kind::Brush;
        object.brush.style = kBsDibPattern;
        // The word at 6 is not read, colour usage is at 8 and the DIB starts at 10. A short record
        // leaves a DIB-pattern brush that has no pattern.
        if (r.Has(kParams, 4))
            object.brush.pattern = DecodePackedDib(r.From(kParams + 4), r.U16(kParams + 2) == 1);
        objects_.AddToFirstFree(object);
    }

    void CreateFont(const ByteView &r) {
        GdiObject object;
        object.kind = GdiObject::Kind::Font;
        // Reads height at 6, escapement at 10, weight at 14, the italic, underline and strike-out
        // flags at 16 to 18, character set at 19 and pitch and family at 23. The words at 8 and 12
        // and the bytes 20 to 22 are skipped. The face name is at most 32 bytes from 24.
        if (r.Has(kParams, 18)) {
            FontSpec &font = object.font;
            font.height = r.S16(kParams);
            font.escapement = r.S16(kParams + 4);
            font.weight = r.S16(kParams + 8);
            font.italic = r.U8(kParams + 10) != 0;
            font.underline = r.U8(kParams + 11) != 0;
            font.strikeOut = r.U8(kParams + 12) != 0;
            font.charSet = r.U8(kParams + 13);
            font.pitchAndFamily = r.U8(kParams + 17);
            ByteView face = r.From(kParams + 18);
            // The face name is decoded with character set code 0, whatever the font declares.
            font.faceName = DecodeAnsiText(face.Sub(0, std::min<size_t>(32, face.size())), 0);
        }
        objects_.AddToFirstFree(object);
    }

    void CreateRegion(const ByteView &r) {
        GdiObject object;
        object.kind = GdiObject::Kind::Region;
        // nextInChain, objectType, objectCount, regionSize, scanCount, maxScan, then the
        // bounding box as left, top, right, bottom.
        if (r.Has(kParams + 14, 8)) {
            // Only the bounding box is kept and the scan data is not read, so every region plays
            // back as a rectangle.
            const size_t at = kParams + 14;
            object.region =
                QRectF(QPointF(r.S16(at), r.S16(at + 2)), QPointF(r.S16(at + 4), r.S16(at + 6)));
        }
        objects_.AddToFirstFree(object);
    }

    // A reference that the player does not own; the canvas must outlive the player.
    Canvas &canvas_;
    ObjectTable objects_;
};

} // namespace

void PlayWmf(ByteView file, const WmfPlan &plan, Canvas &canvas) {
    // The window is set to the plan's rectangle before any record plays, so drawing uses the
    // picture's coordinates until a record changes them.
    canvas.SetWindowOrg(plan.window.topLeft());
    canvas.SetWindowExt(plan.window.size());
    WmfPlayer player(canvas, plan.objectSlots);
    bool reachedEnd = false;
    // The status and reachedEnd are ignored because ScanWmf has already walked this same chain
    // with this same walk and accepted it.
    WalkWmfRecords(file, plan.recordsAt, reachedEnd,
                   [&](const WmfRecord &record) { player.Play(record); });
}

} // namespace imaging::metafile
