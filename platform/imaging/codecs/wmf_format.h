// Windows metafiles (WMF), placeable or plain: the header check, the walk over the record
// chain, and playback of the records onto a Canvas.
#ifndef TRIMORA_WMF_FORMAT_H
#define TRIMORA_WMF_FORMAT_H

#include <cstddef>
#include <cstdint>

#include <QRectF>
#include <QSizeF>

#include "metafile_bytes.h"
#include "metafile_status.h"

namespace imaging::metafile {

class Canvas;

// What the check of a WMF learned for playback.
struct WmfPlan {
    size_t recordsAt = 0;     // first record after the headers
    uint32_t objectSlots = 0; // size of the object table
    QRectF window;            // the logical rectangle that becomes the picture
    QSizeF pixels;            // picture size at 96 dpi, before any cap
};

// A quick look at the first bytes: the placeable key or a plausible META header.
bool LooksLikeWmf(ByteView file);

// Checks the headers and every record's size against the bytes present, and works out the
// picture's logical window and size: the placeable header's box and units per inch, else
// the first window origin and extent records, else a default page.
ScanStatus ScanWmf(ByteView file, WmfPlan &plan);

// Plays the records (the file has passed ScanWmf) onto the canvas, whose window has been
// set to plan.window.
void PlayWmf(ByteView file, const WmfPlan &plan, Canvas &canvas);

} // namespace imaging::metafile

#endif
