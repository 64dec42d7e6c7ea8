// The crossing between the imaging layer's image object and Leptonica's PIX, which the
// page steps work on. Inside these steps a 1-bit PIX always has 1 for a
// dark pixel (Leptonica's own convention); the image object's colour table is read and
// written only here.
#ifndef TRIMORA_CLEANING_PIX_BRIDGE_H
#define TRIMORA_CLEANING_PIX_BRIDGE_H

#include <bit>
#include <cstdint>
#include <memory>

#include <leptonica/allheaders.h>

#include "ximage.h"

namespace cleaning {

struct PixDeleter {
    void operator()(PIX *pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;
struct BoxaDeleter {
    void operator()(BOXA *boxes) const { boxaDestroy(&boxes); }
};
using BoxaPtr = std::unique_ptr<BOXA, BoxaDeleter>;
struct PixaDeleter {
    void operator()(PIXA *pixa) const { pixaDestroy(&pixa); }
};
using PixaPtr = std::unique_ptr<PIXA, PixaDeleter>;

// Leptonica writes its own complaints to standard error; the callers of the page steps
// report failures themselves. Safe to call from any thread, any number of times.
void SilenceLeptonica();

// The dark pixels of a 1-bit image (by its colour table: the darker entry is dark), as a
// 1-bit PIX. Null when memory runs out or the image is not 1 bit.
PixPtr DarkPixelsOf(const CxImage &oneBit);

// A 1-bit image, white at colour 0 and black at colour 1 (as the border library writes
// its results), holding the dark pixels of `dark`. Keeps the resolution `image` has.
bool StoreDarkPixels(const PIX *dark, CxImage &image);

// The number of set (dark) pixels of a 1-bit PIX.
uint64_t DarkPixelCount(PIX *pix);

// The number of set pixels of a 1-bit PIX inside the rectangle at (x, y), w by h (clipped
// to the picture). Neither count changes the PIX.
uint64_t DarkPixelCountIn(PIX *pix, int x, int y, int w, int h);

// Calls visit(x) for every set bit of `word`, the word of a 1-bit PIX's row that begins at
// column `firstX`, in a row `width` pixels wide: the padding bits past the row's end are
// skipped. Empty words cost one test, so a sparse page is walked quickly.
template <typename Visit> void ForEachSetBit(l_uint32 word, int firstX, int width, Visit visit) {
    while (word != 0) {
        const int bit = std::countl_zero(word);
        word &= ~(0x80000000u >> bit);
        if (firstX + bit < width)
            visit(firstX + bit);
    }
}

// An 8-bit grey PIX of a 4-, 8- or 24-bit image: grey = (77 R + 150 G + 29 B) / 256.
PixPtr GreyOf(const CxImage &image);

} // namespace cleaning

#endif
