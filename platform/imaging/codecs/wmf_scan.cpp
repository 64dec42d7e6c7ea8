// Checking a WMF before playback: headers, the record chain, and the picture's size.
#include <cmath>

#include "wmf_format.h"
#include "wmf_records.h"

namespace imaging::metafile {

namespace {

// A plain metafile that never states its window is drawn in pixels on a page this big.
constexpr double kDefaultWidth = 800;
constexpr double kDefaultHeight = 600;
// Units per inch of a placeable header that leaves the field zero: twips, the usual value.
constexpr double kDefaultUnitsPerInch = 1440;

// Accepts type 1 or 2, a header of exactly 9 words and version 0x0100 or 0x0300; anything else
// counts as not a metafile header.
bool MetaHeaderValid(ByteView file, size_t at) {
    if (!file.Has(at, kMetaHeaderSize))
        return false;
    const uint16_t type = file.U16(at);
    const uint16_t headerWords = file.U16(at + 2);
    const uint16_t version = file.U16(at + 4);
    return (type == 1 || type == 2) && headerWords == kMetaHeaderSize / 2 &&
           (version == 0x0100 || version == 0x0300);
}

// Counted so that a file holding only state and creation records is reported Empty. Flood fills
// count here even though playback skips them.
bool IsDrawing(uint16_t function) {
    switch (function) {
    case kMetaLineTo:
    case kMetaArc:
    case kMetaEllipse:
    case kMetaPie:
    case kMetaRectangle:
    case kMetaRoundRect:
    case kMetaPatBlt:
    case kMetaSetPixel:
    case kMetaTextOut:
    case kMetaBitBlt:
    case kMetaStretchBlt:
    case kMetaPolygon:
    case kMetaPolyline:
    case kMetaFillRegion:
    case kMetaFrameRegion:
    case kMetaInvertRegion:
    case kMetaPaintRegion:
    case kMetaChord:
    case kMetaExtTextOut:
    case kMetaSetDibToDev:
    case kMetaPolyPolygon:
    case kMetaDibBitBlt:
    case kMetaDibStretchBlt:
    case kMetaStretchDib:
    case kMetaFloodFill:
    case kMetaExtFloodFill:
        return true;
    default:
        return false;
    }
}

// This count is the object table size when the header leaves it at zero.
bool IsCreation(uint16_t function) {
    switch (function) {
    case kMetaCreatePalette:
    case kMetaCreatePatternBrush:
    case kMetaCreatePenIndirect:
    case kMetaCreateFontIndirect:
    case kMetaCreateBrushIndirect:
    case kMetaCreateRegion:
    case kMetaDibCreatePatternBrush:
        return true;
    default:
        return false;
    }
}

// Logical units per inch of a metric mapping mode, 0 for the others.
double UnitsPerInch(int mode) {
    // For example, mode 4 gives 100 units per inch, so an extent of 850 units becomes 850 * 96 /
    // 100 = 816 pixels. Any other mode maps one unit to one pixel.
    switch (mode) {
    case 2:
        return 254;
    case 3:
        return 2540;
    case 4:
        return 100;
    case 5:
        return 1000;
    case 6:
        return 1440;
    default:
        return 0;
    }
}

} // namespace

bool LooksLikeWmf(ByteView file) {
    // The placeable key alone is enough here; ScanWmf checks the META header that follows it.
    return file.U32(0) == kPlaceableKey || MetaHeaderValid(file, 0);
}

ScanStatus ScanWmf(ByteView file, WmfPlan &plan) {
    size_t meta = 0;
    const bool placeable = file.Has(0, 4) && file.U32(0) == kPlaceableKey;
    if (placeable) {
        if (!file.Has(0, kPlaceableHeaderSize))
            return ScanStatus::Corrupted;
        // The placeable header is 22 bytes, and the META header follows directly after it.
        meta = kPlaceableHeaderSize;
    }
    if (!MetaHeaderValid(file, meta))
        return ScanStatus::Corrupted;
    // The header's file size in words is used only when the walk never reaches an end record.
    const uint64_t declaredBytes = uint64_t{file.U32(meta + 6)} * 2;
    plan.recordsAt = meta + kMetaHeaderSize;
    plan.objectSlots = file.U16(meta + 10);

    uint32_t drawing = 0, creations = 0;
    bool haveOrigin = false, haveExtent = false;
    QPointF origin;
    QSizeF extent;
    int mapMode = 1;
    bool reachedEnd = false;
    ScanStatus status =
        WalkWmfRecords(file, plan.recordsAt, reachedEnd, [&](const WmfRecord &record) {
            const ByteView &r = record.bytes;
            if (IsDrawing(record.function))
                ++drawing;
            if (IsCreation(record.function))
                ++creations;
            // Only the first origin and the first non-zero extent are kept; a zero extent is
            // skipped so that a later valid one can count. For the mapping mode, the last record
            // wins.
            if (record.function == kMetaSetWindowOrg && !haveOrigin && r.Has(6, 4)) {
                origin = QPointF(r.S16(8), r.S16(6));
                haveOrigin = true;
            } else if (record.function == kMetaSetWindowExt && !haveExtent && r.Has(6, 4) &&
                       r.S16(6) != 0 && r.S16(8) != 0) {
                extent = QSizeF(r.S16(8), r.S16(6));
                haveExtent = true;
            } else if (record.function == kMetaSetMapMode && r.Has(6, 2)) {
                mapMode = r.U16(6);
            }
        });
    if (status != ScanStatus::Ok)
        return status;
    // Running out of data without an end record is accepted only when the header claims no more
    // bytes than are present.
    if (!reachedEnd && declaredBytes > file.size() - meta)
        return ScanStatus::Corrupted; // cut off before its end record
    if (drawing == 0)
        return ScanStatus::Empty;
    if (plan.objectSlots == 0)
        plan.objectSlots = creations > 0xFFFF ? 0xFFFF : creations;

    if (placeable) {
        // The box sits at 6 to 12 and units per inch at 14. For example, a box of 0, 0, 2880, 1440
        // at 1440 units per inch gives 192 by 96 pixels.
        const double left = file.S16(6), top = file.S16(8);
        const double right = file.S16(10), bottom = file.S16(12);
        double inch = file.U16(14);
        if (inch == 0)
            inch = kDefaultUnitsPerInch;
        plan.window = QRectF(left, top, right - left, bottom - top);
        plan.pixels =
            QSizeF(std::fabs(right - left) * 96.0 / inch, std::fabs(bottom - top) * 96.0 / inch);
    } else if (haveExtent) {
        plan.window = QRectF(origin, extent);
        const double perInch = UnitsPerInch(mapMode);
        const double scale = perInch > 0 ? 96.0 / perInch : 1.0;
        plan.pixels = QSizeF(std::fabs(extent.width()) * scale, std::fabs(extent.height()) * scale);
    } else {
        // Without an extent, the origin is the first SetWindowOrg, or (0, 0) if there was none.
        plan.window = QRectF(origin, QSizeF(kDefaultWidth, kDefaultHeight));
        plan.pixels = QSizeF(kDefaultWidth, kDefaultHeight);
    }
    // A placeable box with equal opposite sides, for example, leaves nothing to draw.
    if (plan.window.width() == 0 || plan.window.height() == 0)
        return ScanStatus::Empty;
    return ScanStatus::Ok;
}

} // namespace imaging::metafile
