// The margins between the sheet's edge and its content. What the page's text and pictures
// are is learnt from the page itself: the height of its letters, and its blocks (text-like
// things merged over a letter's height into lines and columns, a picture). Outside the
// blocks, specks far smaller than a letter (dust, the grain of a shadow) and stray lines
// (the stripes of a page stack, a sheet's or a cover's edge, scratches: long, thin, with no
// text beside them) go. Everything else stays: a page number, a running head, a note in the
// margin, a stamp, handwriting, a picture.
#ifndef TRIMORA_CLEANING_MARGINS_H
#define TRIMORA_CLEANING_MARGINS_H

#include <cstdint>

#include <leptonica/allheaders.h>

#include "pix_bridge.h"

namespace cleaning {

struct MarginsOutcome {
    uint64_t removed = 0; // dark pixels taken
    int letterHeight = 0; // the page's typical letter height in pixels (0: no text found)
    bool failed = false;  // out of memory: the page is left as it was
};

// `cleaned`: the page after the border and sheet steps (1 = dark), changed in place.
// `shadowGrain`: letter-sized blobs scattered in a shadow's grain go too; a page kept in
// its colours leaves them, as part of a shade that stays there.
MarginsOutcome CleanMargins(PIX *cleaned, bool shadowGrain = true);

// The typical height of the letters among the things boxed in `boxes` (a page's connected
// pieces), 0 when there are too few to tell, on a page `width` by `height`.
int LetterHeight(BOXA *boxes, int width, int height);

// The page, or for a large page a copy halved or quartered by OR (`reduction` 1, 2 or 4),
// on which its pieces are found.
PixPtr ReducedForPieces(PIX *page, int &reduction);

// Whether a thing of that size is neither a speck nor a stray line, given the letter height.
bool ShapedLikeContent(int w, int h, int letter);

} // namespace cleaning

#endif
