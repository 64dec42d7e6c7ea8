// Enhanced metafiles (EMF): the header check, the walk over the record chain, and
// playback of the records onto a Canvas.
#ifndef TRIMORA_EMF_FORMAT_H
#define TRIMORA_EMF_FORMAT_H

#include <cstddef>
#include <cstdint>

#include <QRectF>
#include <QSizeF>

#include "metafile_bytes.h"
#include "metafile_status.h"

namespace imaging::metafile {

class Canvas;

// What the check of an EMF learned for playback.
struct EmfPlan {
    size_t recordsAt = 0;     // first record after the header record
    uint32_t objectSlots = 0; // size of the object table (the header's handle count)
    double pixelsPerMmX = 0;  // the reference device's resolution
    double pixelsPerMmY = 0;
    QRectF picture;           // the picture frame in reference-device pixels
    QSizeF pixels;            // picture size at 96 dpi, before any cap
    bool emfPlusOnly = false; // drawn by EMF+ records alone
};

// A quick look at the first bytes: the header record type and the " EMF" signature.
bool LooksLikeEmf(ByteView file);

// Checks the header and every record's size against the bytes present, and works out the
// picture's size from the header's frame (hundredths of a millimetre), else its bounds.
ScanStatus ScanEmf(ByteView file, EmfPlan &plan);

// Plays the records (the file has passed ScanEmf) onto the canvas, whose reference device
// has been set from the plan.
void PlayEmf(ByteView file, const EmfPlan &plan, Canvas &canvas);

} // namespace imaging::metafile

#endif
