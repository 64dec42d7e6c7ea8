// The output of a PDF input: the same document with its scans cleaned, written whole
// through the placement path once every page is in.
#include "colour_kept.h"
#include "output_sinks.h"
#include "pdf_output_file.h"
#include "scanned_document.h"

namespace cli {

namespace {

class PdfDocumentSink : public PageSink {
  public:
    PdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document, std::filesystem::path target,
                    bool replace)
        : document_(std::move(document)), target_(std::move(target)), replace_(replace) {}

    bool AddPage(uint32_t page, std::unique_ptr<CxImage> cleaned, const CxImage *removedRegion,
                 SinkFailure &failure) override {
        failure.page = page;
        // Colour kept: the scan's own bytes stay, under a stencil of what went, in the
        // colour the kept page painted it (the paper's, or white).
        if (removedRegion != nullptr)
            return document_->PaintRegion(page, *removedRegion,
                                          cleaning::MeanColourUnder(*cleaned, *removedRegion),
                                          failure.reason);
        return document_->ReplacePage(page, *cleaned, failure.reason);
    }

    bool Commit(PlacedOutput &placed, SinkFailure &failure) override {
        failure.page = 0;
        failure.wholeFile = true;
        if (!WritePdfFile(
                target_, replace_,
                [&](std::FILE *file, std::string &error) { return document_->Write(file, error); },
                failure.reason))
            return false;
        placed.files.push_back(target_.string());
        return true;
    }

  private:
    std::shared_ptr<pdf::ScannedDocument> document_;
    std::filesystem::path target_;
    bool replace_;
};

} // namespace

std::unique_ptr<PageSink> MakePdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document,
                                              std::filesystem::path target, bool replace) {
    return std::make_unique<PdfDocumentSink>(std::move(document), std::move(target), replace);
}

} // namespace cli
