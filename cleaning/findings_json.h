// A cleaned page's entry in the JSON report, shared by the batch tool's report and the
// Python module's `report`, so both give the same keys and values. The page pipeline's part
// of it: per edge how far the bands reached (the white band the peeling left, the deepest pixel the
// finishing took), the dark pixels each step removed, and the guards' verdicts: `flagged` (true
// when a guard flagged the page), `flagged_edges` (the content guard's), `flags` (which guards:
// "bands", "ink", "sheet"), `ink_flagged`, and for a grey or colour page `ink` (the runs of ink the
// reference and the cleaned page hold in the page's middle); with the sheet steps, `sheet`
// (whether one smaller than the scan was found, and its outline) and `content` (the box of what
// the page kept); with --rotate auto `rotation` (the clockwise quarter turns applied, or why
// none) and with --deskew `deskew` (the angle found and whether the page was turned by it, or
// why not).
#ifndef TRIMORA_CLEANING_FINDINGS_JSON_H
#define TRIMORA_CLEANING_FINDINGS_JSON_H

#include <cstdint>
#include <string>

#include "library_peeling.h"
#include "page_pipeline.h"

namespace cleaning {

// The members to append inside a page's object, starting with ", ".
std::string FindingsJson(const PageFindings &findings);

// `, "dpi": {"x": X, "y": Y}` with two decimals, or `, "dpi": null` when either is not
// above 0 (the page stated no resolution).
std::string DpiJson(double xDpi, double yDpi);

// The members of a cleaned page's object, `"page": N, "ok": true, ...`, without its braces.
// `pageNumber` counts from 1.
struct CleanedPageEntry {
    uint32_t pageNumber = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    PageStatistics statistics;
    double seconds = 0;
    double xDpi = 0; // 0: no resolution stated
    double yDpi = 0;
    PageFindings findings;
};
std::string CleanedPageMembers(const CleanedPageEntry &entry);

} // namespace cleaning

#endif
