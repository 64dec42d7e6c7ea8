// Checking an EMF before playback: the header record, the record chain, and the
// picture's size.
#include <cmath>

#include "emf_format.h"
#include "emf_records.h"
#include "emf_plus_player.h"

namespace imaging::metafile {

namespace {

// Used when the header's device sizes are not positive; it amounts to 96 pixels per inch.
constexpr double kDefaultPixelsPerMm = 96.0 / 25.4;

// Record types that put marks on the page. State, object and comment records are not counted, so a
// file whose only content is EMF+ comments counts zero here.
bool IsDrawing(uint32_t type) {
    switch (type) {
    case kEmrPolyBezier:
    case kEmrPolygon:
    case kEmrPolyline:
    case kEmrPolyBezierTo:
    case kEmrPolylineTo:
    case kEmrPolyPolyline:
    case kEmrPolyPolygon:
    case kEmrSetPixelV:
    case kEmrAngleArc:
    case kEmrEllipse:
    case kEmrRectangle:
    case kEmrRoundRect:
    case kEmrArc:
    case kEmrChord:
    case kEmrPie:
    case kEmrExtFloodFill:
    case kEmrLineTo:
    case kEmrArcTo:
    case kEmrPolyDraw:
    case kEmrFillPath:
    case kEmrStrokeAndFillPath:
    case kEmrStrokePath:
    case kEmrFillRgn:
    case kEmrFrameRgn:
    case kEmrInvertRgn:
    case kEmrPaintRgn:
    case kEmrBitBlt:
    case kEmrStretchBlt:
    case kEmrMaskBlt:
    case kEmrPlgBlt:
    case kEmrSetDiBitsToDevice:
    case kEmrStretchDiBits:
    case kEmrExtTextOutA:
    case kEmrExtTextOutW:
    case kEmrPolyBezier16:
    case kEmrPolygon16:
    case kEmrPolyline16:
    case kEmrPolyBezierTo16:
    case kEmrPolylineTo16:
    case kEmrPolyPolyline16:
    case kEmrPolyPolygon16:
    case kEmrPolyDraw16:
    case kEmrPolyTextOutA:
    case kEmrPolyTextOutW:
    case kEmrSmallTextOut:
    case kEmrAlphaBlend:
    case kEmrTransparentBlt:
    case kEmrGradientFill:
        return true;
    default:
        return false;
    }
}

// Pixels per millimetre of the reference device. Example: 1920 pixels over 508 mm gives 3.78.
double Ratio(int32_t pixels, int32_t millimetres) {
    if (pixels <= 0 || millimetres <= 0)
        return kDefaultPixelsPerMm;
    return static_cast<double>(pixels) / millimetres;
}

} // namespace

// The first record must be a header, and the signature must sit at offset 40.
bool LooksLikeEmf(ByteView file) {
    return file.Has(0, 44) && file.U32(0) == kEmrHeader && file.U32(40) == kEmfSignature;
}

ScanStatus ScanEmf(ByteView file, EmfPlan &plan) {
    if (!LooksLikeEmf(file))
        return ScanStatus::Corrupted;
    const uint32_t headerSize = file.U32(4);
    // The records start right after the header, so its size must reach at least the fixed minimum
    // and lie within the file.
    if (headerSize < kEmfHeaderMinSize || headerSize > file.size())
        return ScanStatus::Corrupted;
    const uint32_t declaredBytes = file.U32(48);
    plan.recordsAt = headerSize;
    plan.objectSlots = file.U16(56);
    // Device size in pixels is at 72 and 76, and in millimetres at 80 and 84.
    plan.pixelsPerMmX = Ratio(file.S32(72), file.S32(80));
    plan.pixelsPerMmY = Ratio(file.S32(76), file.S32(84));

    uint32_t drawing = 0, emfPlus = 0;
    bool reachedEnd = false;
    ScanStatus status =
        WalkEmfRecords(file, plan.recordsAt, reachedEnd, [&](const EmfRecord &record) {
            if (IsDrawing(record.type))
                ++drawing;
            else if (IsEmfPlusComment(record.bytes))
                ++emfPlus;
        });
    if (status != ScanStatus::Ok)
        return status;
    // A walk that ran out of data without an end record is refused only when the header declares
    // more bytes than are present.
    if (!reachedEnd && declaredBytes > file.size())
        return ScanStatus::Corrupted; // cut off before its end record
    if (drawing == 0 && emfPlus == 0)
        return ScanStatus::Empty;
    // With no classic drawing records, the picture has to come from EMF+ playback.
    plan.emfPlusOnly = drawing == 0;

    // The frame is inclusive, in hundredths of a millimetre of the reference device.
    const double frameLeft = file.S32(24), frameTop = file.S32(28);
    const double frameRight = file.S32(32), frameBottom = file.S32(36);
    // Frame units are hundredths of a millimetre. Example: a frame 2540 wide is 25.4 mm, so pixels
    // is 2540 * 96 / 2540 = 96, and the picture is 2540 * 3.78 / 100 = 96 device pixels.
    if (frameRight > frameLeft && frameBottom > frameTop) {
        plan.picture =
            QRectF(frameLeft * plan.pixelsPerMmX / 100.0, frameTop * plan.pixelsPerMmY / 100.0,
                   (frameRight - frameLeft) * plan.pixelsPerMmX / 100.0,
                   (frameBottom - frameTop) * plan.pixelsPerMmY / 100.0);
        plan.pixels = QSizeF((frameRight - frameLeft) * 96.0 / 2540.0,
                             (frameBottom - frameTop) * 96.0 / 2540.0);
        return ScanStatus::Ok;
    }
    // No usable frame: the bounds, inclusive reference-device pixels.
    const double left = file.S32(8), top = file.S32(12);
    const double right = file.S32(16), bottom = file.S32(20);
    // A bound where right equals left still gives a one-pixel width; only reversed bounds mean an
    // empty picture.
    if (right < left || bottom < top)
        return ScanStatus::Empty;
    plan.picture = QRectF(left, top, right - left + 1, bottom - top + 1);
    // Converts device pixels to 96-dpi pixels. Example: 100 pixels at 3.78 px/mm is 100 * 96 /
    // (3.78 * 25.4) = 100.
    plan.pixels = QSizeF((right - left + 1) * 96.0 / (plan.pixelsPerMmX * 25.4),
                         (bottom - top + 1) * 96.0 / (plan.pixelsPerMmY * 25.4));
    return ScanStatus::Ok;
}

} // namespace imaging::metafile
