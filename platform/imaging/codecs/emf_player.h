// The EMF record player, shared by its source files: state and drawing records
// (emf_player.cpp), objects and text (emf_objects.cpp) and bitmaps (emf_bitmaps.cpp).
// Fields are read from a record only after checking that the record holds them; a record
// too short for its fields is skipped.
#ifndef TRIMORA_EMF_PLAYER_H
#define TRIMORA_EMF_PLAYER_H

#include <cstdint>

#include <QColor>
#include <QPointF>
#include <QRectF>

#include "emf_records.h"
#include "emf_plus_player.h"
#include "metafile_canvas.h"
#include "metafile_objects.h"

namespace imaging::metafile {

inline QColor EmfColorRef(uint32_t v) {
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

// A rectangle stored as left, top, right, bottom (32-bit).
inline QRectF EmfRect(const ByteView &r, size_t at) {
    return QRectF(QPointF(r.S32(at), r.S32(at + 4)), QPointF(r.S32(at + 8), r.S32(at + 12)));
}

inline QPointF EmfPoint(const ByteView &r, size_t at) {
    return QPointF(r.S32(at), r.S32(at + 4));
}

class EmfPlayer {
  public:
    // `emfPlus`: play the EMF+ records carried in comments (for EMF+ only files).
    EmfPlayer(Canvas &canvas, uint32_t objectSlots, bool emfPlus)
        : canvas_(canvas), objects_(objectSlots), plus_(canvas), playPlus_(emfPlus) {}
    void Play(const EmfRecord &record);

  private:
    // emf_player.cpp
    void PlayPoly(const EmfRecord &record, bool wide);
    void PlayPolyPoly(const EmfRecord &record, bool wide);
    void PlayPolyDraw(const ByteView &r, bool wide);
    void PlayArc(const ByteView &r, Canvas::ArcKind kind);
    void PlayRegion(const EmfRecord &record);
    void PlayClipRegion(const ByteView &r);

    // emf_objects.cpp
    void Select(uint32_t index);
    void SelectStock(uint32_t stock);
    void CreatePen(const ByteView &r);
    void CreateExtPen(const ByteView &r);
    void CreateBrush(const ByteView &r);
    void CreateDibBrush(const ByteView &r);
    void CreateFont(const ByteView &r);
    void PlayText(const ByteView &r, bool wide);

    // emf_bitmaps.cpp
    void PlayBitBlt(const ByteView &r, bool stretch);
    void PlayStretchDiBits(const ByteView &r);
    void PlaySetDiBitsToDevice(const ByteView &r);
    void PlayAlphaBlend(const ByteView &r, bool transparentColour);

    Canvas &canvas_;
    ObjectTable objects_;
    EmfPlusPlayer plus_;
    bool playPlus_;
};

} // namespace imaging::metafile

#endif
