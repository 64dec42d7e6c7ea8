// The WMF record chain: record functions by name, and the one walk over the chain that
// both the check and the playback use, so that they agree on where records are.
#ifndef TRIMORA_WMF_RECORDS_H
#define TRIMORA_WMF_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "metafile_bytes.h"
#include "metafile_status.h"

namespace imaging::metafile {

enum WmfFunction : uint16_t {
    kMetaEof = 0x0000,
    kMetaSetBkColor = 0x0201,
    kMetaSetBkMode = 0x0102,
    kMetaSetMapMode = 0x0103,
    kMetaSetRop2 = 0x0104,
    kMetaSetPolyFillMode = 0x0106,
    kMetaSetTextColor = 0x0209,
    kMetaSetWindowOrg = 0x020B,
    kMetaSetWindowExt = 0x020C,
    kMetaSetViewportOrg = 0x020D,
    kMetaSetViewportExt = 0x020E,
    kMetaOffsetWindowOrg = 0x020F,
    kMetaScaleWindowExt = 0x0410,
    kMetaOffsetViewportOrg = 0x0211,
    kMetaScaleViewportExt = 0x0412,
    kMetaLineTo = 0x0213,
    kMetaMoveTo = 0x0214,
    kMetaExcludeClipRect = 0x0415,
    kMetaIntersectClipRect = 0x0416,
    kMetaArc = 0x0817,
    kMetaEllipse = 0x0418,
    kMetaFloodFill = 0x0419,
    kMetaPie = 0x081A,
    kMetaRectangle = 0x041B,
    kMetaRoundRect = 0x061C,
    kMetaPatBlt = 0x061D,
    kMetaSaveDc = 0x001E,
    kMetaSetPixel = 0x041F,
    kMetaTextOut = 0x0521,
    kMetaBitBlt = 0x0922,
    kMetaStretchBlt = 0x0B23,
    kMetaPolygon = 0x0324,
    kMetaPolyline = 0x0325,
    kMetaRestoreDc = 0x0127,
    kMetaFillRegion = 0x0228,
    kMetaFrameRegion = 0x0429,
    kMetaInvertRegion = 0x012A,
    kMetaPaintRegion = 0x012B,
    kMetaSelectClipRegion = 0x012C,
    kMetaSelectObject = 0x012D,
    kMetaSetTextAlign = 0x012E,
    kMetaChord = 0x0830,
    kMetaExtTextOut = 0x0A32,
    kMetaSetDibToDev = 0x0D33,
    kMetaPolyPolygon = 0x0538,
    kMetaDibBitBlt = 0x0940,
    kMetaDibStretchBlt = 0x0B41,
    kMetaDibCreatePatternBrush = 0x0142,
    kMetaStretchDib = 0x0F43,
    kMetaExtFloodFill = 0x0548,
    kMetaDeleteObject = 0x01F0,
    kMetaCreatePalette = 0x00F7,
    kMetaCreatePatternBrush = 0x01F9,
    kMetaCreatePenIndirect = 0x02FA,
    kMetaCreateFontIndirect = 0x02FB,
    kMetaCreateBrushIndirect = 0x02FC,
    kMetaCreateRegion = 0x06FF,
};

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr size_t kPlaceableHeaderSize = 22;
inline constexpr size_t kMetaHeaderSize = 18;
inline constexpr size_t kRecordHeaderSize = 6; // size in 16-bit words, function

struct WmfRecord {
    uint16_t function = 0;
    uint32_t words = 0;
    ByteView bytes; // the whole record, header included
};

// Calls visit(record) for each record from `at` up to the end-of-file record, a record of
// size zero or the end of the data. Corrupted when a record is shorter than its own header
// or runs past the data. `reachedEnd` tells whether an end record (or a zero size) was met.
template <typename Visit>
ScanStatus WalkWmfRecords(ByteView file, size_t at, bool &reachedEnd, Visit &&visit) {
    reachedEnd = false;
    while (file.Has(at, kRecordHeaderSize)) {
        const uint32_t words = file.U32(at);
        const uint16_t function = file.U16(at + 4);
        if (words == 0) {
            reachedEnd = true;
            return ScanStatus::Ok;
        }
        const uint64_t bytes = uint64_t{words} * 2;
        if (words < 3 || bytes > file.size() - at)
            return ScanStatus::Corrupted;
        if (function == kMetaEof) {
            reachedEnd = true;
            return ScanStatus::Ok;
        }
        visit(WmfRecord{function, words, file.Sub(at, static_cast<size_t>(bytes))});
        at += static_cast<size_t>(bytes);
    }
    return ScanStatus::Ok;
}

} // namespace imaging::metafile

#endif
