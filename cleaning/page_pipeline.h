// The page steps around the border library, shared by the batch tool, the PDF path and the
// viewer's Clean Page: black and white for colour and grey pages, the library's peeling
// (exactly as the viewer's "Remove Borders"), the finishing step for what the peeling
// leaves along the edges, the restoring of content that stood on a band, and the guard
// that never lets a page be emptied. With `peelOnly` the page is the library's result,
// unchanged.
#ifndef TRIMORA_CLEANING_PAGE_PIPELINE_H
#define TRIMORA_CLEANING_PAGE_PIPELINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "binarise.h"
#include "content_guard.h"
#include "edges.h"
#include "ink_guard.h"
#include "library_peeling.h"
#include "page_turning.h"
#include "pix_bridge.h"
#include "sheet.h"
#include "ximage.h"

namespace cleaning {

// What colour the removed parts of a colour-kept page take.
enum class RemovedFill { Paper, White };

struct PipelineSettings {
    ThresholdSettings threshold;
    bool peelOnly = false;
    unsigned maxBandPercent = kDefaultMaxBandPercent;
    RemovedFill fill = RemovedFill::Paper;
    bool sheet = true; // clear what lies outside the page's sheet, and its margins' junk
    // The margins' junk includes the letter-sized blobs of a shadow's grain. Where the page
    // keeps its colours, the shade itself stays: its blobs painted in the paper's colour
    // would be light patches on it, which also mislead OCR's global threshold.
    bool shadowGrain = true;
    TurningSettings turning{}; // straight and upright before the steps; off by default
};

// A rectangle of the page, in pixels; empty (w or h 0) when there is none.
struct PageBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// What the steps did to one page, for the report and the progress output.
struct PageFindings {
    bool finishingRan = false;
    PerEdge<uint32_t> peeledBand{};    // white lines the library left at each edge
    PerEdge<uint32_t> finishedReach{}; // deepest pixel the finishing took, from each edge
    uint64_t peelingRemoved = 0;       // dark pixels
    uint64_t finishingRemoved = 0;
    uint64_t contentRestored = 0; // taken by the steps above from content, and put back
    uint64_t guardRestored = 0;
    bool guardFlagged = false;
    PerEdge<bool> guardEdges{};
    InkOutcome ink; // the ink guard's verdict
    bool sheetRan = false;
    bool sheetFound = false;                // a sheet smaller than the scan
    std::vector<OutlinePoint> sheetOutline; // its edge (the page's corners when not found)
    uint64_t sheetRemoved = 0;              // dark pixels outside the sheet
    uint64_t marginsRemoved = 0;            // specks and stray lines in its margins
    bool sheetFlagged = false;              // a sheet was found but not trusted
    PageBox content;                        // the box of what the page kept
    TurningFindings turning;
};

// The 1-bit page before the border steps and after them (1 = dark), handed on to work that
// follows the steps on the same page (colour kept), which need not convert it again.
struct DarkPictures {
    PixPtr before;
    PixPtr after;
};

// The edges the guard flagged, as "top, left"; "every edge" when the page was emptied.
std::string FlaggedEdgesText(const PageFindings &findings);

// Cleans one page. `page` is turned as `settings.turning` asks and reduced to 1 bit in
// place when it is deeper. `dpiOverride` > 0 replaces the resolution of the result. A
// non-null `removedPicture` gets the picture of what was removed, a non-null `pictures`
// the pages before and after the steps. Gives false with a message on failure.
bool RunPagePipeline(CxImage &page, const PipelineSettings &settings, int dpiOverride,
                     CxImage *removedPicture, CxImage &result, PageStatistics &statistics,
                     PageFindings &findings, std::string &error, DarkPictures *pictures = nullptr);

} // namespace cleaning

#endif
