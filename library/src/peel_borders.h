// The border peeling: clears the dark bands along the four edges of a working copy.
#ifndef TRIMORA_PEEL_BORDERS_H
#define TRIMORA_PEEL_BORDERS_H

#include "bit_image.h"

// Clears, in place, rows from the first and from the last row inwards, then pixel
// columns from the left and from the right edge inwards. Each pass clears at least 15
// lines and ends after clearing the first line from index 14 on that was not more than
// about two thirds dark. Fill bits are never touched.
void PeelBorders(TR_WorkingCopy *copy);

#endif
