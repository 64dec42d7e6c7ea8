// EMF+ records, carried in the comment records of an enhanced metafile. Played only for
// files that hold no classic drawing records of their own (EMF+ only files); a dual file's
// classic records already show its picture. Supported: solid and hatch brushes (gradients
// as one colour), pens, paths, rectangles, polygons, lines, ellipses, pies, arcs, Béziers,
// curves, strings, world and page transforms, rectangle clips, save and restore. Images,
// regions and other objects are skipped.
#ifndef TRIMORA_EMF_PLUS_PLAYER_H
#define TRIMORA_EMF_PLUS_PLAYER_H

#include <array>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QTransform>

#include "metafile_bytes.h"
#include "metafile_canvas.h"

namespace imaging::metafile {

inline constexpr uint32_t kEmfPlusCommentId = 0x2B464D45; // "EMF+"

// True for an EMF comment record that carries EMF+ records.
inline bool IsEmfPlusComment(const ByteView &record) {
    return record.U32(0) == 70 && record.Has(12, 4) && record.U32(12) == kEmfPlusCommentId;
}

class EmfPlusPlayer {
  public:
    explicit EmfPlusPlayer(Canvas &canvas) : canvas_(canvas) {}
    // Plays the EMF+ records inside one comment record.
    void PlayComment(const ByteView &record);

  private:
    struct Object {
        enum class Kind { None, Brush, Pen, Path, Font };
        Kind kind = Kind::None;
        BrushSpec brush;
        PenSpec pen;
        QPainterPath path;
        FontSpec font;
        double emSize = 0;
        uint32_t sizeUnit = 0;
    };
    struct SavedState {
        uint32_t id;
        QTransform world;
        uint32_t pageUnit;
        double pageScale;
    };

    void Play(uint16_t type, uint16_t flags, const ByteView &data);
    void StoreObject(uint16_t flags, const ByteView &data);
    bool Brush(bool solid, uint32_t id, BrushSpec &brush) const;
    bool Pen(uint32_t id, PenSpec &pen) const;
    void ApplyTransform();
    double UnitScale(uint32_t unit, bool vertical) const;
    void Fill(const QPainterPath &path, const BrushSpec &brush);
    void Stroke(const QPainterPath &path, const PenSpec &pen);
    void DrawString(uint16_t flags, const ByteView &data);
    void Push(uint32_t id);
    void Pop(uint32_t id);

    Canvas &canvas_;
    std::array<Object, 64> objects_{};
    QTransform world_;
    uint32_t pageUnit_ = 2; // pixels
    double pageScale_ = 1.0;
    double dpiX_ = 96, dpiY_ = 96;
    std::vector<SavedState> saved_;
};

} // namespace imaging::metafile

#endif
