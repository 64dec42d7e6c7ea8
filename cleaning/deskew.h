// Straightening a page whose text lines are tilted: the tilt is measured on the 1-bit page
// (Leptonica's sweep and binary search over the differential square sums of its rows),
// and the page is turned by it about its centre, keeping its size, with the corners that
// the turn uncovers filled as white paper. Grey and colour pages turned by more than a
// little are area mapped, so strokes stay smooth and are only thresholded afterwards;
// 1-bit pages, and small turns of any page, are sheared, which moves pixels but never
// makes a stroke thicker or softer.
#ifndef TRIMORA_CLEANING_DESKEW_H
#define TRIMORA_CLEANING_DESKEW_H

#include <leptonica/allheaders.h>

#include "pix_bridge.h"
#include "ximage.h"

namespace cleaning {

// The tilt searched each way, in degrees: a page photographed askew on a desk can lie 20°
// off; a tilt found at the end of the search may lie beyond it and is not trusted.
inline constexpr double kLargestSkew = 25.0;
// From this confidence on the rows show clear text lines: Leptonica's own minimum for
// straightening a page. Weaker evidence counts only where the page's two halves agree.
inline constexpr double kMinSkewConfidence = 3.0;
// A turn that moves no pixel by a whole one is not made: the measure cannot tell the page
// from straight, and the turn would only resample it.
inline constexpr double kLeastShift = 1.0;

struct SkewEstimate {
    bool clear = false;    // clear text lines were found
    double angle = 0;      // degrees to turn the page clockwise to straighten it
    double confidence = 0; // Leptonica's score: the best sum over the mean of all tried
};

// Measures the tilt of the text lines of `dark` (1 bit, 1 = dark); clear when Leptonica is
// confident of it, or less confident but the upper and lower halves of the page find the
// same tilt on their own (a picture or a blank page gives neither). The outer tenth of the
// page on every side is left out: the bands a scanner leaves there run along the image's
// frame, not along the paper, and would pull the measure back to zero.
SkewEstimate FindTextSkew(PIX *dark);

// `pix` (1, 8 or 32 bits) turned clockwise by `degrees` about its centre, same size,
// white brought in. Null when memory runs out.
PixPtr TurnedPix(PIX *pix, double degrees);

// Whether turning a page of this size by `degrees` moves any pixel by a whole one.
bool TurnMovesPixels(uint32_t width, uint32_t height, double degrees);

// Turns `page` (any depth) clockwise by `degrees`. A 1-bit page stays 1 bit (white at
// colour 0), a grey page becomes 8-bit grey, any other page 24-bit colour; resolution
// and type are kept. False when memory runs out.
bool TurnPageBy(CxImage &page, double degrees);

} // namespace cleaning

#endif
