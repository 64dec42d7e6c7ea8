// The page steps on a copy of a document's image; see page_cleaning.h.
#include "page_cleaning.h"

#include "page_pipeline.h"
#include "page_preparation.h"

PageCleaningOutcome RunCleanPage(CxImage &page, bool wantRemoved) {
    PageCleaningOutcome outcome;
    std::string error;
    if (!cleaning::PreparePage(page, error)) {
        outcome.error = "Cannot clean the page: " + error + ".";
        return outcome;
    }
    auto cleaned = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    auto removed = wantRemoved ? std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN) : nullptr;
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    if (!cleaning::RunPagePipeline(page, cleaning::PipelineSettings{}, 0, removed.get(), *cleaned,
                                   statistics, findings, error)) {
        outcome.error = "Cannot clean the page: " + error + ".";
        return outcome;
    }
    outcome.cleaned = std::move(cleaned);
    outcome.removed = std::move(removed);
    return outcome;
}
