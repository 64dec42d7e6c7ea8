// The Clean Page and Show Removed commands' work, apart from their windows: the batch
// tool's page steps (preparation, black and white for documents, the library's peeling,
// finishing, restoring, guard) with their default settings on a copy of an image of any
// depth. Safe to run off the GUI thread: it touches nothing but its own copy.
#ifndef TRIMORA_VIEWER_PAGE_CLEANING_H
#define TRIMORA_VIEWER_PAGE_CLEANING_H

#include <memory>
#include <string>

#include "ximage.h"

// Titles of the result documents.
inline constexpr const char *kCleanedPageTitle = "Cleaned page";
inline constexpr const char *kRemovedTitle = "Removed";

struct PageCleaningOutcome {
    // The cleaned page, 1 bit per pixel at the source's resolution; null on failure.
    std::unique_ptr<CxImage> cleaned;
    // The picture of what went, pixel for pixel at the source's resolution (paper white,
    // kept pixels black, removed pixels red), when asked for; null otherwise or on failure.
    std::unique_ptr<CxImage> removed;
    // Why nothing came out; empty on success.
    std::string error;
};

// Cleans `page`, which must be a copy of the caller's own: it is prepared and reduced to
// 1 bit in place. With `wantRemoved` also draws what was removed.
PageCleaningOutcome RunCleanPage(CxImage &page, bool wantRemoved);

#endif
