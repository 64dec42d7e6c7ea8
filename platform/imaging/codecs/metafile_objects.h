// The GDI objects a metafile creates and selects (pens, brushes, fonts, regions) and the
// table that holds them by index. Both metafile flavours share it: WMF puts a new object
// in the first free slot, EMF names the slot in the record.
#ifndef TRIMORA_METAFILE_OBJECTS_H
#define TRIMORA_METAFILE_OBJECTS_H

#include <cstdint>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

namespace imaging::metafile {

// Pen styles (low byte) and the geometric pen's cap and join bits.
enum : uint32_t {
    kPsSolid = 0,
    kPsDash = 1,
    kPsDot = 2,
    kPsDashDot = 3,
    kPsDashDotDot = 4,
    kPsNull = 5,
    kPsInsideFrame = 6,
    kPsUserStyle = 7,
    kPsAlternate = 8,
    kPsStyleMask = 0x0F,
    kPsEndCapMask = 0x0F00,
    kPsEndCapSquare = 0x0100,
    kPsEndCapFlat = 0x0200,
    kPsJoinMask = 0xF000,
    kPsJoinBevel = 0x1000,
    kPsJoinMiter = 0x2000,
};

// Brush styles and hatch patterns.
enum : uint32_t {
    kBsSolid = 0,
    kBsNull = 1,
    kBsHatched = 2,
    kBsPattern = 3,
    kBsDibPattern = 5,
    kBsDibPatternPt = 6,
};

struct PenSpec {
    uint32_t style = kPsSolid;
    double width = 0; // logical units; 0 means one device pixel
    QColor color = Qt::black;
};

struct BrushSpec {
    uint32_t style = kBsSolid;
    QColor color = Qt::white;
    uint32_t hatch = 0;
    QImage pattern; // for pattern brushes whose bitmap could be decoded
};

struct FontSpec {
    double height = 0;      // logical units; negative: character height, positive: cell height
    int32_t escapement = 0; // tenths of a degree, counter-clockwise
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    QString faceName;
};

struct GdiObject {
    enum class Kind { Empty, Pen, Brush, Font, Region, Other };
    Kind kind = Kind::Empty;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
    QRectF region; // logical bounding box of a region
};

// A bounded table of objects. Indices from the file are checked here, never trusted.
class ObjectTable {
  public:
    // At most `capacity` slots (the file header's count, itself capped by the caller).
    explicit ObjectTable(uint32_t capacity) : slots_(capacity) {}

    // WMF rule: the object takes the lowest free slot; dropped when the table is full.
    void AddToFirstFree(const GdiObject &object) {
        for (GdiObject &slot : slots_) {
            if (slot.kind == GdiObject::Kind::Empty) {
                slot = object;
                return;
            }
        }
    }
    // EMF rule: the record names the slot; out-of-range indices are ignored.
    void Put(uint32_t index, const GdiObject &object) {
        if (index < slots_.size())
            slots_[index] = object;
    }
    const GdiObject *Get(uint32_t index) const {
        if (index >= slots_.size() || slots_[index].kind == GdiObject::Kind::Empty)
            return nullptr;
        return &slots_[index];
    }
    void Delete(uint32_t index) {
        if (index < slots_.size())
            slots_[index] = GdiObject{};
    }

  private:
    std::vector<GdiObject> slots_;
};

} // namespace imaging::metafile

#endif
