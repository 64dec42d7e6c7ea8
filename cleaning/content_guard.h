// The guard that never lets a page be emptied. Bands are expected to stay near the edges:
// whatever the peeling and the finishing took away further from an edge than the limit
// (by default a quarter of the page's width or height) is put back, and the page is
// flagged so that a person knows to look at it. A page whose binarised copy is dark all
// over (a photograph of a dark surface, a bad threshold) thus keeps its middle instead of
// coming out blank.
#ifndef TRIMORA_CLEANING_CONTENT_GUARD_H
#define TRIMORA_CLEANING_CONTENT_GUARD_H

#include <cstdint>

#include <leptonica/allheaders.h>

#include "edges.h"

namespace cleaning {

inline constexpr unsigned kDefaultMaxBandPercent = 25;

// Per edge, how far from it bands may reach: `percent` of the page's height (top,
// bottom) or width (left, right).
PerEdge<uint32_t> BandLimits(uint32_t width, uint32_t height, unsigned percent);

struct GuardOutcome {
    bool flagged = false;
    PerEdge<bool> edges{}; // the edges whose white band went past the limit
    uint64_t restored = 0; // dark pixels put back
};

// `original`: the 1-bit page before any border step; `cleaned`: the result of the steps,
// changed in place. Both 1 for dark.
GuardOutcome GuardContent(PIX *original, PIX *cleaned, const PerEdge<uint32_t> &limit);

} // namespace cleaning

#endif
