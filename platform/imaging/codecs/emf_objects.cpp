// EMF playback: creating and selecting pens, brushes and fonts (stock objects included),
// and text output.
#include <algorithm>
#include <vector>

#include "emf_player.h"
#include "metafile_charset.h"
#include "metafile_dib.h"

namespace imaging::metafile {

namespace {

// An index with the high bit set names a stock object by its low bits instead of a slot in the
// object table.
constexpr uint32_t kStockFlag = 0x80000000u;
// Only pens with this style bit take their width from the record.
constexpr uint32_t kPsGeometric = 0x00010000u;
// This option suppresses the rectangle even when opaque or clipped output is asked for.
constexpr uint32_t kEtoNoRect = 0x0100;

// Where an optional bitmap of a record lies: header and bits given by offset and size
// from the record's start. Empty views when absent or outside the record.
ByteView RecordPart(const ByteView &r, uint32_t offset, uint32_t size) {
    // A zero size gives an empty view whatever the offset, so CreateDibBrush skips decoding.
    if (size == 0)
        return ByteView();
    return r.Sub(offset, size);
}

} // namespace

// Stock values 0 to 4 are brushes from white to black (for example, 2 gives grey 128), 5 is the
// null brush, 6 and 7 are the white and black pens, and 8 is the null pen. The font values reset
// the font to its default. Every other value, 9 and 15 included, leaves the state unchanged.
void EmfPlayer::SelectStock(uint32_t stock) {
    DcState &state = canvas_.State();
    switch (stock) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
        const int grey[] = {255, 192, 128, 64, 0};
        // The brush is reset first so that a style, hatch or pattern from the previous brush does
        // not carry over.
        state.brush = BrushSpec{};
        state.brush.color = QColor(grey[stock], grey[stock], grey[stock]);
        break;
    }
    case 5:
        state.brush = BrushSpec{};
        state.brush.style = kBsNull;
        break;
    case 6:
    case 7:
        state.pen = PenSpec{};
        state.pen.color = stock == 6 ? QColor(Qt::white) : QColor(Qt::black);
        break;
    case 8:
        state.pen = PenSpec{};
        state.pen.style = kPsNull;
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        state.font = FontSpec{};
        break;
    default:
        break;
    }
}

void EmfPlayer::Select(uint32_t index) {
    if (index & kStockFlag) {
        SelectStock(index & ~kStockFlag);
        return;
    }
    // An empty or deleted slot leaves the selection unchanged. Selection copies the object's spec
    // into the state, so a later DeleteObject does not undo it.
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
    default:
        break;
    }
}

// Fields: slot at 8, style at 12, width x at 16, width y at 20 (not read), colour at 24. Has(8,
// 20) reaches byte 28.
void EmfPlayer::CreatePen(const ByteView &r) {
    if (!r.Has(8, 20))
        return;
    GdiObject object;
    object.kind = GdiObject::Kind::Pen;
    object.pen.style = r.U32(12);
    object.pen.width = r.S32(16);
    object.pen.color = EmfColorRef(r.U32(24));
    objects_.Put(r.U32(8), object);
}

// Fields: slot at 8, bitmap fields at 12 to 24, style at 28, width at 32, brush style at 36,
// colour at 40.
void EmfPlayer::CreateExtPen(const ByteView &r) {
    if (!r.Has(8, 44))
        return;
    GdiObject object;
    object.kind = GdiObject::Kind::Pen;
    const uint32_t style = r.U32(28);
    object.pen.style = style;
    // A cosmetic pen is one pixel wide whatever the mapping.
    object.pen.width = (style & kPsGeometric) ? static_cast<double>(r.U32(32)) : 0.0;
    // A pen whose brush style is null draws nothing, so its style is turned into the null pen
    // style.
    if (r.U32(36) == kBsNull)
        object.pen.style = kPsNull;
    object.pen.color = EmfColorRef(r.U32(40));
    objects_.Put(r.U32(8), object);
}

void EmfPlayer::CreateBrush(const ByteView &r) {
    if (!r.Has(8, 16))
        return;
    GdiObject object;
    object.kind = GdiObject::Kind::Brush;
    object.brush.style = r.U32(12);
    object.brush.color = EmfColorRef(r.U32(16));
    object.brush.hatch = r.U32(20);
    objects_.Put(r.U32(8), object);
}

// Monochrome and DIB pattern brushes both come here. If either part is missing, the brush is still
// stored, with the pattern style and a null pattern.
void EmfPlayer::CreateDibBrush(const ByteView &r) {
    if (!r.Has(8, 24))
        return;
    GdiObject object;
    object.kind = GdiObject::Kind::Brush;
    object.brush.style = kBsDibPatternPt;
    const bool paletteIndices = r.U32(12) == 1;
    ByteView info = RecordPart(r, r.U32(16), r.U32(20));
    ByteView bits = RecordPart(r, r.U32(24), r.U32(28));
    if (info.size() > 0 && bits.size() > 0)
        object.brush.pattern = DecodeDib(info, bits, paletteIndices);
    objects_.Put(r.U32(8), object);
}

void EmfPlayer::CreateFont(const ByteView &r) {
    // The LOGFONTW: five 32-bit fields, eight bytes, then a face name of 32 UTF-16 units.
    if (!r.Has(8, 32))
        return;
    GdiObject object;
    object.kind = GdiObject::Kind::Font;
    FontSpec &font = object.font;
    font.height = r.S32(12);
    font.escapement = r.S32(20);
    font.weight = r.S32(28);
    font.italic = r.U8(32) != 0;
    font.underline = r.U8(33) != 0;
    font.strikeOut = r.U8(34) != 0;
    font.charSet = r.U8(35);
    font.pitchAndFamily = r.U8(39);
    ByteView face = r.From(40);
    // The face name is capped at 64 bytes and cut to an even length. For example, 63 bytes left
    // after offset 40 gives 62 bytes, or 31 units.
    face = face.Sub(0, std::min<size_t>(64, face.size() & ~size_t{1}));
    QString name = DecodeWideText(face, 0);
    // Names shorter than 32 units are padded with NULs. Only the text before the first NUL is
    // kept.
    if (qsizetype nul = name.indexOf(QChar(0)); nul >= 0)
        name.truncate(nul);
    font.faceName = name;
    objects_.Put(r.U32(8), object);
}

void EmfPlayer::PlayText(const ByteView &r, bool wide) {
    // Bounds, graphics mode, x and y scale, then the text block: reference point, count,
    // string offset, options, rectangle, advances offset.
    if (!r.Has(8, 68))
        return;
    const QPointF reference = EmfPoint(r, 36);
    const uint64_t count = r.U32(44);
    const uint32_t stringAt = r.U32(48);
    const uint32_t options = r.U32(52);
    const QRectF box = EmfRect(r, 56);
    const uint32_t dxAt = r.U32(72);
    const size_t unit = wide ? 2 : 1;
    // Bounding the count by the record's size before it is multiplied keeps the product small. A
    // zero count draws nothing.
    if (count == 0 || count > r.size() || !r.Has(stringAt, static_cast<size_t>(count) * unit))
        return;
    // The character set comes from the selected font and its face name, and it is applied to ANSI
    // and UTF-16 text alike.
    const uint8_t charSet =
        TextCharSet(canvas_.State().font.charSet, canvas_.State().font.faceName);
    QString text = wide ? DecodeWideText(r.Sub(stringAt, static_cast<size_t>(count) * 2), charSet)
                        : DecodeAnsiText(r.Sub(stringAt, static_cast<size_t>(count)), charSet);
    std::vector<double> dx;
    // With the PDY option each advance is an x, y pair of 8 bytes, and only the x of each pair is
    // read. For example, a count of 3 needs 24 bytes at dxAt.
    const size_t step = (options & kEtoPdy) ? 8 : 4;
    // A zero offset, or advances that are not all present, passes an empty list to TextOut.
    if (dxAt != 0 && r.Has(dxAt, static_cast<size_t>(count) * step)) {
        dx.reserve(static_cast<size_t>(count));
        for (size_t i = 0; i < count; ++i)
            dx.push_back(r.S32(dxAt + i * step));
    }
    const bool hasBox = (options & (kEtoOpaque | kEtoClipped)) && !(options & kEtoNoRect);
    canvas_.TextOut(reference, text, dx, options, hasBox ? &box : nullptr);
}

} // namespace imaging::metafile
