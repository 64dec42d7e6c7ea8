// Gives back what the border steps took from things that stand free of every band. A band
// reaches the page's edge, and so does whatever is joined to it; the library also clears
// a margin along every edge whatever lies there, and the finishing takes what is left of a
// thing cut by it. A thing that never touched the edge nor came near anything that does (a
// line of text or a note written close to the edge of a low-resolution scan) is content,
// and comes back whole.
#ifndef TRIMORA_CLEANING_DETACHED_CONTENT_H
#define TRIMORA_CLEANING_DETACHED_CONTENT_H

#include <cstdint>

#include <leptonica/allheaders.h>

namespace cleaning {

struct DetachedOutcome {
    uint64_t restored = 0; // dark pixels put back
    bool failed = false;   // out of memory: the page is left as the steps gave it
};

// `original`: the 1-bit page before any border step; `cleaned`: the result of the steps,
// changed in place. Both 1 for dark.
DetachedOutcome RestoreDetachedContent(PIX *original, PIX *cleaned);

} // namespace cleaning

#endif
