// EMF playback: the block transfers (BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice,
// AlphaBlend, TransparentBlt), each carrying its bitmap as a header and rows at offsets
// inside the record.
#include "emf_player.h"
#include "metafile_dib.h"

namespace imaging::metafile {

namespace {

// What ReadBitmap found for a record: a null image when the record carries no usable bitmap.
// bottomUp is filled in by DecodeDib so that callers can map source rectangles onto the decoded
// rows.
struct EmbeddedBitmap {
    QImage image;
    bool bottomUp = false;
};

// The record's bitmap: header at offBmi (cbBmi bytes), rows at offBits (cbBits bytes).
EmbeddedBitmap ReadBitmap(const ByteView &r, size_t fieldsAt, bool paletteIndices,
                          bool keepAlpha = false) {
    // The four 32-bit fields at fieldsAt are, in order, the header's offset, its size, the rows'
    // offset and their size. Each caller's length check covers these 16 bytes.
    EmbeddedBitmap bitmap;
    const uint32_t infoAt = r.U32(fieldsAt), infoSize = r.U32(fieldsAt + 4);
    const uint32_t bitsAt = r.U32(fieldsAt + 8), bitsSize = r.U32(fieldsAt + 12);
    // A zero size, or a part reaching past the record, gives a null image and leaves DecodeDib
    // uncalled.
    if (infoSize == 0 || bitsSize == 0 || !r.Has(infoAt, infoSize) || !r.Has(bitsAt, bitsSize))
        return bitmap;
    bitmap.image = DecodeDib(r.Sub(infoAt, infoSize), r.Sub(bitsAt, bitsSize), paletteIndices,
                             keepAlpha, &bitmap.bottomUp);
    return bitmap;
}

} // namespace

void EmfPlayer::PlayBitBlt(const ByteView &r, bool stretch) {
    // Has(8, 92) covers the fields up to byte 100, which includes the bitmap fields at 84.
    // StretchBlt's extra eight bytes carry the source size at 100 and 104.
    if (!r.Has(8, stretch ? 100 : 92))
        return;
    const QPointF dest = EmfPoint(r, 24);
    const QSizeF destSize(r.S32(32), r.S32(36));
    const uint32_t rop = r.U32(40);
    const QPointF src = EmfPoint(r, 44);
    // A zero header size at 88 means the record carries no source bitmap, so only the brush and
    // the raster operation paint the destination rectangle.
    if (r.U32(88) == 0) {
        canvas_.PatBlt(QRectF(dest, destSize), rop);
        return;
    }
    // A usage value of 1 at offset 80 is passed to DecodeDib as paletteIndices.
    EmbeddedBitmap bitmap = ReadBitmap(r, 84, r.U32(80) == 1);
    // A header size is given but the bitmap could not be read, so nothing is drawn, not even the
    // pattern fill.
    if (bitmap.image.isNull())
        return;
    // The source is a device context's bitmap: its y runs downwards whatever the rows' order.
    const QSizeF srcSize = stretch ? QSizeF(r.S32(100), r.S32(104)) : destSize;
    canvas_.DrawBitmap(bitmap.image, QRectF(src, srcSize), dest, destSize, rop);
}

// Layout: destination at 24, source x, y, cx and cy at 32 to 44, bitmap fields at 48, usage at 64,
// raster operation at 68, destination size at 72. Has(8, 72) reaches byte 80.
void EmfPlayer::PlayStretchDiBits(const ByteView &r) {
    if (!r.Has(8, 72))
        return;
    const QPointF dest = EmfPoint(r, 24);
    const double xSrc = r.S32(32), ySrc = r.S32(36);
    const double cxSrc = r.S32(40), cySrc = r.S32(44);
    const uint32_t rop = r.U32(68);
    const QSizeF destSize(r.S32(72), r.S32(76));
    EmbeddedBitmap bitmap = ReadBitmap(r, 48, r.U32(64) == 1);
    if (bitmap.image.isNull()) {
        // The pattern fill happens only when the header size at 52 is zero. A bitmap that is
        // present but broken draws nothing.
        if (r.U32(52) == 0)
            canvas_.PatBlt(QRectF(dest, destSize), rop);
        return;
    }
    // Unlike the blits, the source rectangle goes through DibSourceRect with the row order, not
    // straight into a QRectF.
    canvas_.DrawBitmap(bitmap.image,
                       DibSourceRect(bitmap.image, bitmap.bottomUp, xSrc, ySrc, cxSrc, cySrc), dest,
                       destSize, rop);
}

// No raster operation is read: the bitmap is always copied, and the destination takes the source
// size cx by cy, so nothing is stretched.
void EmfPlayer::PlaySetDiBitsToDevice(const ByteView &r) {
    if (!r.Has(8, 68))
        return;
    const QPointF dest = EmfPoint(r, 24);
    const double xSrc = r.S32(32), ySrc = r.S32(36);
    const double cx = r.S32(40), cy = r.S32(44);
    EmbeddedBitmap bitmap = ReadBitmap(r, 48, r.U32(64) == 1);
    if (bitmap.image.isNull())
        return;
    canvas_.DrawBitmap(bitmap.image,
                       DibSourceRect(bitmap.image, bitmap.bottomUp, xSrc, ySrc, cx, cy), dest,
                       QSizeF(cx, cy), kRopSrcCopy);
}

void EmfPlayer::PlayAlphaBlend(const ByteView &r, bool transparentColour) {
    if (!r.Has(8, 100))
        return;
    const QPointF dest = EmfPoint(r, 24);
    const QSizeF destSize(r.S32(32), r.S32(36));
    const uint32_t blend = r.U32(40);
    const QPointF src = EmfPoint(r, 44);
    const QSizeF srcSize(r.S32(100), r.S32(104));
    // The blend field packs the constant alpha in bits 16 to 23, and bit 24 asks for per-pixel
    // alpha. For example, 0x01FF0000 keeps the bitmap's alpha at opacity 1.0, and 0x00800000 gives
    // opacity 128/255, about 0.50.
    const bool sourceAlpha = !transparentColour && ((blend >> 24) & 0x01) != 0;
    EmbeddedBitmap bitmap = ReadBitmap(r, 84, r.U32(80) == 1, sourceAlpha);
    if (bitmap.image.isNull())
        return;
    double opacity = 1.0;
    if (transparentColour) {
        // Pixels of the transparent colour leave the destination as it is.
        const QRgb key = EmfColorRef(blend).rgb() & 0x00FFFFFFu;
        // The conversion gives every pixel 32 bits, so each scan line can be walked as QRgb and a
        // matched pixel can be given alpha 0.
        QImage masked = bitmap.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if ((line[x] & 0x00FFFFFFu) == key)
                    line[x] = 0;
        }
        // TransparentBlt keeps opacity 1.0: only the keyed pixels vanish.
        bitmap.image = masked;
    } else {
        opacity = ((blend >> 16) & 0xFF) / 255.0;
    }
    canvas_.DrawBitmap(bitmap.image, QRectF(src, srcSize), dest, destSize, kRopSrcCopy, opacity);
}

} // namespace imaging::metafile
