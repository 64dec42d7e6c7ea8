// A second opinion on which way up a page's text stands, from tesseract's orientation and
// script detection, for the pages on which Leptonica's test of ascenders and descenders
// stays unclear: tesseract matches whole characters of many scripts (black letter among
// them) in all four positions, so it also tells pages set in black letter or in small,
// dense type. Built in where libtesseract was found at build time; it needs tesseract's
// "osd" data (Debian tesseract-ocr-osd) at run time. Without either it gives no opinion,
// and the page is left as it was.
#ifndef TRIMORA_CLEANING_TESSERACT_ORIENTATION_H
#define TRIMORA_CLEANING_TESSERACT_ORIENTATION_H

#include <leptonica/allheaders.h>

#include "ximage.h"

namespace cleaning {

// From this orientation confidence on, tesseract's answer is taken (it calls 15
// "reasonably confident"). On the real scans at hand every answer it gave from 5 on was
// right, and the wrong ones (handwriting, receipts on a patterned cloth) stayed below 4.
inline constexpr double kLeastOsdConfidence = 5.0;

struct OsdEstimate {
    bool asked = false;    // tesseract and its data were there, and it looked at the page
    bool clear = false;    // it found the direction with at least kLeastOsdConfidence
    int quarterTurns = 0;  // clockwise quarter turns that stand the page upright (0 to 3)
    double confidence = 0; // tesseract's orientation confidence
};

// Whether this build can ask tesseract at all.
bool TesseractOrientationBuiltIn();

// Tesseract's view of `page` as it lies. A grey or colour page is put into black and white
// for it by Sauvola's local threshold, which keeps small type apart letter by letter;
// `dark` (the page's dark pixels, 1 = dark) is looked at where the page is 1 bit already.
// Safe to call from several threads at once: the calls take turns with tesseract.
OsdEstimate FindOrientationByTesseract(const CxImage &page, PIX *dark);

} // namespace cleaning

#endif
