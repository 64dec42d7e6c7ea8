// The pages of a multi-page TIFF, each decoded when it is shown; see page_source.h.
#include "page_source.h"

namespace {

class TiffPageSource : public PageSource {
  public:
    TiffPageSource(std::string path, uint32_t imageType, uint32_t pageCount)
        : path_(std::move(path)), imageType_(imageType), pageCount_(pageCount) {}

    uint32_t PageCount() const override { return pageCount_; }

    bool ReadPage(uint32_t page, DocumentPage &out, std::string &error) override {
        out = DocumentPage{};
        auto image = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
        if (page >= pageCount_ || !image->Load(path_.c_str(), imageType_, page)) {
            error = image->GetLastError();
            if (error.empty()) {
                error = "the page cannot be read (has the file changed?)";
            }
            return false;
        }
        out.shown = std::move(image);
        return true;
    }

  private:
    std::string path_;
    uint32_t imageType_;
    uint32_t pageCount_;
};

} // namespace

std::unique_ptr<PageSource> OpenTiffPages(const std::string &path, uint32_t imageType,
                                          uint32_t pageCount) {
    return std::make_unique<TiffPageSource>(path, imageType, pageCount);
}
