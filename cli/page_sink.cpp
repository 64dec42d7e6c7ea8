// The PDF sinks; see page_sink.h.
#include "page_sink.h"

#include "atomic_file.h"
#include "pdf_builder.h"
#include "scanned_document.h"

namespace cli {
namespace {

// Runs `write` on the temporary file of `target` and renames it into place.
template <typename Write>
bool WriteAtomically(const std::filesystem::path &target, bool replace, Write write,
                     std::string &error) {
    imaging::AtomicFile file;
    if (!file.Open(target.string(), error))
        return false;
    if (!write(file.stream(), error)) {
        error = target.string() + ": " + error;
        return false;
    }
    return file.Commit(error, replace);
}

class PdfDocumentSink : public PageSink {
  public:
    explicit PdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document)
        : document_(std::move(document)) {}
    bool AddPage(uint32_t page, const CxImage &cleaned, const CxImage *removedRegion,
                 std::string &error) override {
        // Colour kept: the scan's own bytes stay, under a white stencil of what went.
        if (removedRegion != nullptr)
            return document_->WhitenRegion(page, *removedRegion, error);
        return document_->ReplacePage(page, cleaned, error);
    }
    bool Commit(const std::filesystem::path &target, bool replace, std::string &error) override {
        return WriteAtomically(
            target, replace, [&](std::FILE *f, std::string &e) { return document_->Write(f, e); },
            error);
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
    bool Commit(const std::filesystem::path &target, bool replace, std::string &error) override {
        return WriteAtomically(
            target, replace, [&](std::FILE *f, std::string &e) { return builder_.Write(f, e); },
            error);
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
