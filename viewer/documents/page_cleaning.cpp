// The page steps on a copy of a document's image; see page_cleaning.h.
#include "page_cleaning.h"

#include "page_pipeline.h"
#include "page_preparation.h"
#include "removed_picture.h"

PageCleaningOutcome RunCleanPage(CxImage &page, bool wantRemoved) {
    PageCleaningOutcome outcome;
    std::string error;
    if (!cleaning::PreparePage(page, error)) {
        outcome.error = "Cannot clean the page: " + error + ".";
        return outcome;
    }
    auto cleaned = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    cleaning::DarkPictures pictures;
    if (!cleaning::RunPagePipeline(page, cleaning::PipelineSettings{}, 0, nullptr, *cleaned,
                                   statistics, findings, error,
                                   wantRemoved ? &pictures : nullptr)) {
        outcome.error = "Cannot clean the page: " + error + ".";
        return outcome;
    }
    if (wantRemoved) {
        // Pixel for pixel at the page's own resolution, unlike the batch tool's overview:
        // a window is for looking closely, and prints at the size of the page.
        auto removed = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
        if (!pictures.before || !pictures.after ||
            !cleaning::DrawFullSizeRemovedPicture(pictures.before.get(), pictures.after.get(),
                                                  *removed)) {
            outcome.error = "Cannot show what was removed: not enough memory.";
            return outcome;
        }
        cleaning::CarryResolution(page, *removed, 0);
        outcome.removed = std::move(removed);
    }
    outcome.cleaned = std::move(cleaned);
    return outcome;
}
