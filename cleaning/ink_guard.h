// The ink guard: after every step, the ink kept in the page's central part (the middle
// half of its width and of its height, where no band reaches) is compared with what a
// plain local adaptive binarisation of the scan sees there (binarise.h's InkReference). A
// page whose black and white lost most of the strokes there (a faded page wiped, a page
// turned to blobs by a threshold that did not suit it) is flagged, never written silently
// as if all went well. Strokes are counted as runs of ink along the rows: a wiped page has
// none, a blob is one run where the letters under it were many.
#ifndef TRIMORA_CLEANING_INK_GUARD_H
#define TRIMORA_CLEANING_INK_GUARD_H

#include <cstdint>

#include <leptonica/allheaders.h>

#include "binarise.h"

namespace cleaning {

struct InkOutcome {
    bool measured = false; // a grey or colour page, large enough
    bool flagged = false;
    uint64_t referenceRuns = 0; // runs of ink along the rows of the central part
    uint64_t keptRuns = 0;      // of the cleaned page, in the same part
};

// `cleaned`: the page after every step, 1 for dark.
InkOutcome GuardInk(const InkReference &reference, PIX *cleaned);

} // namespace cleaning

#endif
