// The finishing step after the library's peeling. The library clears whole rows and
// columns from each edge while they are mostly dark, so a band that is ragged, wedge-shaped
// or skewed leaves dark slivers and corners beyond the last line it cleared. This step
// looks only at the dark pixels that were connected, in the page as it came in, to what
// the peeling cleared, and from each edge measures how far they run unbroken into the page
// from the white frame the peeling left, position by position along the edge. It takes
// those runs where they reach no further than a border would:
//  - stretches no deeper than a small allowance (ragged bumps, cut-off specks);
//  - deeper stretches that taper away or lie in a valley between deeper things (wedges,
//    skewed edges, the band between the lines of a box standing on it),
// but not a stretch that stands as a plateau above both of its neighbours (a picture, a
// box, a rule or a text block standing on the band), and nothing beyond `limit`. A dark
// strip running from one frame to the opposite one close to a third edge (a book's page
// edges beside the page) is taken too.
#ifndef TRIMORA_CLEANING_BORDER_FINISHING_H
#define TRIMORA_CLEANING_BORDER_FINISHING_H

#include <cstdint>

#include <leptonica/allheaders.h>

#include "edges.h"

namespace cleaning {

// The lines at each edge, counted from that edge, that are entirely white (the full height
// or width for a white page).
PerEdge<uint32_t> WhiteBands(PIX *page);

// How far beyond the white frame the peeling left any band may still reach (the bumps of a
// ragged edge): 2 % of the page's shorter side, at least 16 pixels.
int BandAllowance(int width, int height);

struct FinishingOutcome {
    uint64_t removed = 0;      // dark pixels taken away
    PerEdge<uint32_t> reach{}; // per edge, the deepest pixel taken, counted from that edge
    bool failed = false;       // out of memory: the page is left as the peeling gave it
};

// Whether a region of dark pixels of `page` (8-connected through the zone's pixels only)
// runs across `zone` from one end to the other: from its left side to its right one when
// `across`, else from its top to its bottom. The strips beside a page do; the finishing
// looks for them only where this says some region does.
bool RegionSpansZone(PIX *page, const BOX &zone, bool across);

// `original`: the 1-bit page before peeling; `peeled`: the library's result, changed in
// place. Both 1 for dark. `limit`: per edge, how far from it anything may be taken.
FinishingOutcome FinishBorders(PIX *original, PIX *peeled, const PerEdge<uint32_t> &limit);

} // namespace cleaning

#endif
