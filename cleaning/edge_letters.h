// Gives back letters cut by the scan's edge. The border library clears a frame of pixels
// along every edge whatever lies there, and the finishing takes what is left of a thing
// cut by it; where a line of text runs off the scan, its first or last letters go with
// the frame and a word loses its start ("receding" read as "ceding"). A piece the steps
// took that is letter-sized, lies in the left or right frame and sits on a kept line of
// text (letters close together inwards from it, not the scattered grain of a shadow nor a
// page stack's stripes), no further from its letters than the gap between two words, is
// that line's and comes back. The next page's letters showing at the side stand beyond a
// gutter wider than that and stay away.
#ifndef TRIMORA_CLEANING_EDGE_LETTERS_H
#define TRIMORA_CLEANING_EDGE_LETTERS_H

#include <cstdint>

#include <leptonica/allheaders.h>

namespace cleaning {

struct EdgeLettersOutcome {
    uint64_t restored = 0; // dark pixels put back
    bool failed = false;   // out of memory: the page is left as the steps gave it
};

// `original`: the 1-bit page before any border step; `cleaned`: the result of the steps,
// changed in place. Both 1 for dark. `frame`: how deep the library's frame is.
EdgeLettersOutcome RestoreEdgeLetters(PIX *original, PIX *cleaned, int frame);

} // namespace cleaning

#endif
