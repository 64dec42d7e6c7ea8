// Device-independent bitmaps embedded in metafiles (block transfers, pattern brushes):
// BI_RGB at 1, 4, 8, 16, 24 and 32 bits and BI_BITFIELDS at 16 and 32, checked against the
// bytes present and against a pixel cap, decoded into a QImage.
#ifndef TRIMORA_METAFILE_DIB_H
#define TRIMORA_METAFILE_DIB_H

#include <QImage>
#include <QRectF>

#include "metafile_bytes.h"

namespace imaging::metafile {

// `info`: the bitmap header and colour table; `bits`: the rows. `paletteIndices`: the
// colour table holds 16-bit indices into a logical palette (DIB_PAL_COLORS), which
// playback does not keep, so a grey ramp stands in for it. `keepAlpha`: a 32-bit bitmap
// keeps its fourth byte as premultiplied alpha. A null image when the bitmap is not
// supported or its sizes do not fit the bytes. `bottomUp` (optional) tells whether the
// file stored the rows bottom-up, which decides where a source rectangle's y counts from.
QImage DecodeDib(ByteView info, ByteView bits, bool paletteIndices, bool keepAlpha = false,
                 bool *bottomUp = nullptr);

// A packed bitmap: header, colour table and rows in one block.
QImage DecodePackedDib(ByteView packed, bool paletteIndices, bool *bottomUp = nullptr);

// The part of a decoded bitmap that a block transfer's source rectangle names: GDI counts
// y from the bottom row of a bottom-up bitmap.
QRectF DibSourceRect(const QImage &image, bool bottomUp, double x, double y, double width,
                     double height);

} // namespace imaging::metafile

#endif
