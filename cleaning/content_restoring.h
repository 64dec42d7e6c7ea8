// Gives back what the border steps took from content standing on a band. The library
// clears whole rows and columns while they are mostly dark, so where a picture, a box or a
// text line touches a band, the rows the band and the picture fill together are cleared
// across the picture as well; the finishing, judging runs from the frame, may take the
// ragged top of a grainy picture. A band itself is solid from its edge: position by
// position along the edge it runs unbroken from the page's edge inwards. So whatever was
// taken that is not part of such a run from any edge, and that is joined to something the
// steps kept, belonged to that kept thing and is put back.
#ifndef TRIMORA_CLEANING_CONTENT_RESTORING_H
#define TRIMORA_CLEANING_CONTENT_RESTORING_H

#include <cstdint>

#include <leptonica/allheaders.h>

#include "edges.h"

namespace cleaning {

struct RestoringOutcome {
    uint64_t restored = 0; // dark pixels put back
    bool failed = false;   // out of memory: the page is left as the steps gave it
};

// Whether any dark pixel of `original` that `cleaned` lacks (taken) has a dark pixel of
// `cleaned` (kept) among its eight neighbours. Restoring gives back nothing when none has.
bool CutTouchesKept(PIX *original, PIX *cleaned);

// `original`: the 1-bit page before any border step; `cleaned`: the result of the steps,
// changed in place. Both 1 for dark. `limit`: per edge, how far from it a band may reach.
RestoringOutcome RestoreContent(PIX *original, PIX *cleaned, const PerEdge<uint32_t> &limit);

} // namespace cleaning

#endif
