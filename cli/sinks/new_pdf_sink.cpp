// A new PDF of cleaned pages (`-f pdf` for image inputs), written whole through the
// placement path once every page is in.
#include "output_sinks.h"
#include "pdf_builder.h"
#include "pdf_output_file.h"

namespace cli {

namespace {

class NewPdfSink : public PageSink {
  public:
    NewPdfSink(std::filesystem::path target, bool replace)
        : target_(std::move(target)), replace_(replace) {}

    bool AddPage(uint32_t page, std::unique_ptr<CxImage> cleaned, const CxImage *,
                 SinkFailure &failure) override {
        failure.page = page;
        return builder_.SetPage(page, *cleaned, failure.reason);
    }

    bool Commit(PlacedOutput &placed, SinkFailure &failure) override {
        failure.page = 0;
        failure.wholeFile = true;
        if (!WritePdfFile(
                target_, replace_,
                [&](std::FILE *file, std::string &error) { return builder_.Write(file, error); },
                failure.reason))
            return false;
        placed.files.push_back(target_.string());
        return true;
    }

  private:
    std::filesystem::path target_;
    bool replace_;
    pdf::PdfBuilder builder_;
};

} // namespace

std::unique_ptr<PageSink> MakeNewPdfSink(std::filesystem::path target, bool replace) {
    return std::make_unique<NewPdfSink>(std::move(target), replace);
}

} // namespace cli
