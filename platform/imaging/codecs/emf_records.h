// The EMF record chain: record types by name, and the one walk over the chain that both
// the check and the playback use.
#ifndef TRIMORA_EMF_RECORDS_H
#define TRIMORA_EMF_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "metafile_bytes.h"
#include "metafile_status.h"

namespace imaging::metafile {

enum EmfType : uint32_t {
    kEmrHeader = 1,
    kEmrPolyBezier = 2,
    kEmrPolygon = 3,
    kEmrPolyline = 4,
    kEmrPolyBezierTo = 5,
    kEmrPolylineTo = 6,
    kEmrPolyPolyline = 7,
    kEmrPolyPolygon = 8,
    kEmrSetWindowExtEx = 9,
    kEmrSetWindowOrgEx = 10,
    kEmrSetViewportExtEx = 11,
    kEmrSetViewportOrgEx = 12,
    kEmrEof = 14,
    kEmrSetPixelV = 15,
    kEmrSetMapMode = 17,
    kEmrSetBkMode = 18,
    kEmrSetPolyFillMode = 19,
    kEmrSetRop2 = 20,
    kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24,
    kEmrSetBkColor = 25,
    kEmrMoveToEx = 27,
    kEmrExcludeClipRect = 29,
    kEmrIntersectClipRect = 30,
    kEmrScaleViewportExtEx = 31,
    kEmrScaleWindowExtEx = 32,
    kEmrSaveDc = 33,
    kEmrRestoreDc = 34,
    kEmrSetWorldTransform = 35,
    kEmrModifyWorldTransform = 36,
    kEmrSelectObject = 37,
    kEmrCreatePen = 38,
    kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40,
    kEmrAngleArc = 41,
    kEmrEllipse = 42,
    kEmrRectangle = 43,
    kEmrRoundRect = 44,
    kEmrArc = 45,
    kEmrChord = 46,
    kEmrPie = 47,
    kEmrCreatePalette = 49,
    kEmrExtFloodFill = 53,
    kEmrLineTo = 54,
    kEmrArcTo = 55,
    kEmrPolyDraw = 56,
    kEmrSetArcDirection = 57,
    kEmrBeginPath = 59,
    kEmrEndPath = 60,
    kEmrCloseFigure = 61,
    kEmrFillPath = 62,
    kEmrStrokeAndFillPath = 63,
    kEmrStrokePath = 64,
    kEmrSelectClipPath = 67,
    kEmrAbortPath = 68,
    kEmrFillRgn = 71,
    kEmrFrameRgn = 72,
    kEmrInvertRgn = 73,
    kEmrPaintRgn = 74,
    kEmrExtSelectClipRgn = 75,
    kEmrBitBlt = 76,
    kEmrStretchBlt = 77,
    kEmrMaskBlt = 78,
    kEmrPlgBlt = 79,
    kEmrSetDiBitsToDevice = 80,
    kEmrStretchDiBits = 81,
    kEmrExtCreateFontIndirectW = 82,
    kEmrExtTextOutA = 83,
    kEmrExtTextOutW = 84,
    kEmrPolyBezier16 = 85,
    kEmrPolygon16 = 86,
    kEmrPolyline16 = 87,
    kEmrPolyBezierTo16 = 88,
    kEmrPolylineTo16 = 89,
    kEmrPolyPolyline16 = 90,
    kEmrPolyPolygon16 = 91,
    kEmrPolyDraw16 = 92,
    kEmrCreateMonoBrush = 93,
    kEmrCreateDibPatternBrushPt = 94,
    kEmrExtCreatePen = 95,
    kEmrPolyTextOutA = 96,
    kEmrPolyTextOutW = 97,
    kEmrSmallTextOut = 108,
    kEmrAlphaBlend = 114,
    kEmrTransparentBlt = 116,
    kEmrGradientFill = 118,
};

inline constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
inline constexpr size_t kEmfHeaderMinSize = 88;

struct EmfRecord {
    uint32_t type = 0;
    ByteView bytes; // the whole record, type and size included
};

// Calls visit(record) for each record from `at` up to the end-of-file record, a record of
// size zero or the end of the data. Corrupted when a record is shorter than its own header
// or runs past the data.
template <typename Visit>
ScanStatus WalkEmfRecords(ByteView file, size_t at, bool &reachedEnd, Visit &&visit) {
    reachedEnd = false;
    while (file.Has(at, 8)) {
        const uint32_t type = file.U32(at);
        const uint32_t size = file.U32(at + 4);
        if (size == 0) {
            reachedEnd = true;
            return ScanStatus::Ok;
        }
        if (size < 8 || size > file.size() - at)
            return ScanStatus::Corrupted;
        if (type == kEmrEof) {
            reachedEnd = true;
            return ScanStatus::Ok;
        }
        visit(EmfRecord{type, file.Sub(at, size)});
        at += size;
    }
    return ScanStatus::Ok;
}

} // namespace imaging::metafile

#endif
