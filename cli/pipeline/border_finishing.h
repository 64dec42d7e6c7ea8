// The finishing step after the library's peeling. The library clears whole rows and
// columns from each edge while they are mostly dark, so a band that is ragged, wedge-shaped
// or skewed leaves dark slivers and corners beyond the last line it cleared. This step
// takes away the dark regions of the peeled page that were connected, in the page as it
// came in, to what the peeling cleared, and that reach no further into the page than a
// border would:
//  - a region no deeper than a small allowance beyond the cleared lines (ragged bumps);
//  - a deeper region whose depth profile along its edge tapers off or runs into the
//    neighbouring edge's cleared lines, as wedges and skewed edges do.
// A region whose profile rises steeply on both sides (a photo, a box, a rule, a text
// block standing against the band) is kept; where such a region hangs together with a
// sliver, the profile is cut at the steep rise and only the sliver's stretch is taken.
// Nothing beyond `limit` from an edge is ever taken.
#ifndef TRIMORA_CLI_PIPELINE_BORDER_FINISHING_H
#define TRIMORA_CLI_PIPELINE_BORDER_FINISHING_H

#include <cstdint>

#include <leptonica/allheaders.h>

#include "edges.h"

namespace cli::pipeline {

// The lines at each edge, counted from that edge, that are entirely white (the full height
// or width for a white page).
PerEdge<uint32_t> WhiteBands(PIX *page);

struct FinishingOutcome {
    uint64_t removed = 0;      // dark pixels taken away
    PerEdge<uint32_t> reach{}; // per edge, the deepest pixel taken, counted from that edge
    bool failed = false;       // out of memory: the page is left as the peeling gave it
};

// `original`: the 1-bit page before peeling; `peeled`: the library's result, changed in
// place. Both 1 for dark. `limit`: per edge, how far from it anything may be taken.
FinishingOutcome FinishBorders(PIX *original, PIX *peeled, const PerEdge<uint32_t> &limit);

} // namespace cli::pipeline

#endif
