// The page's own sheet of paper. A photo or a scan often holds more than the sheet: the
// table or the scanner's lid around it, a book's cover edge and page stack, a strip of the
// facing page beyond the gutter, fingers, the rings of a binding. The sheet is the bright,
// even region of the scan: found on a small overview of the page (grey, or the density of
// a 1-bit page) with its text closed away, as what is nearly as bright as the brightest
// paper near it. Shading changes slowly and stays paper; the ground, a cover's edge and a
// facing page in the gutter's shadow begin with a step. Of the bright regions the largest
// is the sheet, and another as large is a second page of a spread; holes in them
// (pictures, dark print) belong to them. A facing or next page nearly as bright as the
// sheet, parted from it only by a gutter's shallow shadow or a thin dark line running
// across the whole scan, is cut off there when what lies beyond is less than half as large
// and runs into the scan's edge: a part of a page, not a page of a spread. Dark pixels outside the sheet go, except:
//  - whatever runs across the sheet's edge while lying mostly on the sheet (a plate printed
//    to the edge, a line of print meeting the paper's edge) stays whole;
//  - in ground that does not lie on a run along half a side of the scan (a dark corner, a
//    wedge, a shadow bulging into the page from a band along its side, which may be a
//    shadow on the page), text within a letter and a half of the sheet's text, step by
//    step, stays.
// When more letters would go from outside than the sheet holds, the finding is not
// trusted: nothing goes and the page is flagged.
#ifndef TRIMORA_CLEANING_SHEET_H
#define TRIMORA_CLEANING_SHEET_H

#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

#include "pix_bridge.h"

namespace cleaning {

// A small grey picture of the page (255 paper, 0 black), `factor` page pixels to one of
// its pixels each way.
struct PageOverview {
    PixPtr grey;
    int factor = 1;
    bool fromDark = false; // made from a 1-bit page
};

// The overview of a grey page (8 bits), or of a 1-bit page (1 = dark) by its density.
PageOverview OverviewOfGrey(PIX *grey);
PageOverview OverviewOfDark(PIX *dark);

struct OutlinePoint {
    int x = 0, y = 0;
};

struct SheetOutcome {
    bool found = false;                // a sheet smaller than the scan
    std::vector<OutlinePoint> outline; // the sheet's edge, in page pixels, clockwise
    uint64_t removed = 0;              // dark pixels taken from outside the sheet
    uint64_t keptAcross = 0;           // dark pixels outside it kept with content inside
    uint64_t keptWithText = 0;         // dark pixels outside it kept as part of its text
    bool flagged = false;              // a sheet was found but not trusted
    bool failed = false;               // out of memory: the page is left as it was
    PixPtr sheet;                      // page-sized, 1 = on the sheet (null: the whole page)
};

// Finds the sheet on `overview` and clears what lies outside it from `cleaned` (the page
// after the border steps, 1 = dark), changed in place.
SheetOutcome ClearOutsideSheet(const PageOverview &overview, PIX *cleaned);

} // namespace cleaning

#endif
