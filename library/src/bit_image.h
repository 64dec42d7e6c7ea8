// The library's record of a bi-level image and the operations that move its pixels
// between a packed DIB, the record and the working copy on which the peeling runs.
//
// Polarity is settled here once: the record keeps the rows exactly as the DIB held them
// and remembers in zeroIsBlack which bit value is black; the working copy always has 1 for
// dark. Rows stay in the block's memory order throughout.
#ifndef TRIMORA_BIT_IMAGE_H
#define TRIMORA_BIT_IMAGE_H

#include <cstdint>

#include "globalmem.h"

struct TR_BitImage {
    int32_t height;      // rows, never negative
    int32_t width;       // pixels per row, never negative
    int32_t stride;      // bytes per row: the width in bits rounded up to 32-bit words
    int32_t zeroIsBlack; // 1 when a 0 bit is black in `bits`, 0 when a 1 bit is
    int32_t byteCount;   // stride * height
    unsigned char *bits; // byteCount bytes of rows, owned by the record
    // The DIB gave a negative height: its first row is the top of the picture. The result
    // keeps the negative height, so that it shows the picture the right way up.
    int32_t topDown;
};

// Rows with the size of one record in which a set bit is always a dark pixel. Lives for
// one run only.
struct TR_WorkingCopy {
    int32_t height;
    int32_t width;
    int32_t stride;
    int32_t byteCount;
    unsigned char *bits; // null when it could not be allocated
};

// Reads a packed DIB into a new record; null when the block is refused (it cannot be
// locked, is shorter than its header, colour table and rows, its biClrUsed is not 2, its
// sizes overflow) or no memory is left. The block is only read, and is unlocked again.
TR_BitImage *ReadPackedDib(HGLOBAL dib);

// A working copy of the record's rows with 1 for dark; its bits are null when out of
// memory.
TR_WorkingCopy MakeWorkingCopy(const TR_BitImage *image);

// Puts the working copy's rows back into the record (which then has 1 for black) and
// frees the copy.
void StoreWorkingCopy(TR_BitImage *image, TR_WorkingCopy *copy);

// A new GHND block holding the record as a packed DIB; null when out of memory.
HGLOBAL WritePackedDib(const TR_BitImage *image);

// Frees the record and its rows; null is ignored.
void FreeBitImage(TR_BitImage *image);

#endif
