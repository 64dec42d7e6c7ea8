// The PDF sinks; see page_sink.h.
#include "page_sink.h"

#include "atomic_file.h"
#include "colour_kept.h"
#include "pdf_builder.h"
#include "scanned_document.h"

namespace cli {
namespace {

// Runs `write` on the temporary file of `target` and renames it into place.
template <typename Write>
bool WriteAtomically(const std::filesystem::path &target, Write write, std::string &error) {
    imaging::AtomicFile file;
    if (!file.Open(target.string(), error) || !write(file.stream(), error))
        return false;
    return file.Commit(error);
}

class PdfDocumentSink : public PageSink {
  public:
    explicit PdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document)
        : document_(std::move(document)) {}
    bool AddPage(uint32_t page, const CxImage &cleaned, const CxImage *removedRegion,
                 std::string &error) override {
        // Colour kept: the scan's own bytes stay, under a stencil of what went, in the
        // colour the kept page painted it (the paper's, or white).
        if (removedRegion != nullptr)
            return document_->PaintRegion(
                page, *removedRegion, cleaning::MeanColourUnder(cleaned, *removedRegion), error);
        return document_->ReplacePage(page, cleaned, error);
    }
    bool Commit(const std::filesystem::path &target, std::string &error) override {
        return WriteAtomically(
            target, [&](std::FILE *f, std::string &e) { return document_->Write(f, e); }, error);
    }

  private:
    std::shared_ptr<pdf::ScannedDocument> document_;
};

class NewPdfSink : public PageSink {
  public:
    bool AddPage(uint32_t page, const CxImage &cleaned, const CxImage *,
                 std::string &error) override {
        return builder_.SetPage(page, cleaned, error);
    }
    bool Commit(const std::filesystem::path &target, std::string &error) override {
        return WriteAtomically(
            target, [&](std::FILE *f, std::string &e) { return builder_.Write(f, e); }, error);
    }

  private:
    pdf::PdfBuilder builder_;
};

} // namespace

std::unique_ptr<PageSink> MakePdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document) {
    return std::make_unique<PdfDocumentSink>(std::move(document));
}

std::unique_ptr<PageSink> MakeNewPdfSink() {
    return std::make_unique<NewPdfSink>();
}

} // namespace cli
