// Which way up a page's text stands: upright, on its left or right side, or upside down,
// told from the ascenders and descenders of Roman type (Leptonica's orientation test, on
// the 1-bit page), so that a page scanned sideways or upside down can be turned upright
// by quarter turns, which lose nothing.
#ifndef TRIMORA_CLEANING_ORIENTATION_H
#define TRIMORA_CLEANING_ORIENTATION_H

#include <leptonica/allheaders.h>

#include "deskew.h"

namespace cleaning {

struct OrientationEstimate {
    bool clear = false;   // the text's direction was told with confidence
    int quarterTurns = 0; // clockwise quarter turns that stand the page upright (0 to 3)
    // Leptonica's confidences: up against down, and left against right (positive when the
    // evidence points up, or left).
    double upConfidence = 0;
    double leftConfidence = 0;
    // The tilt of the page's text lines after the quarter turns, when it was measured on
    // the way (quarterTurns == 0); otherwise not clear.
    SkewEstimate skew;
};

// Tells the orientation of `dark` (1 bit, 1 = dark). The test reads letters standing
// straight, so the text lines are first found and straightened on a copy, lying across
// the page or, for a page on its side, along it.
OrientationEstimate FindTextOrientation(PIX *dark);

// `dark` turned clockwise by `quarterTurns` quarter turns. Null when memory runs out.
PixPtr QuarterTurned(PIX *dark, int quarterTurns);

} // namespace cleaning

#endif
