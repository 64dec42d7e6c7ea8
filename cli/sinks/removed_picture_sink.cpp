// The pictures of what was removed from each page (`--show-removed DIR`). Each is written
// as soon as its page is cleaned, through the placement path: a picture stands on its own,
// so it does not wait for the file's other pages.
#include "output_sinks.h"
#include "removed_picture_file.h"

namespace cli {

namespace {

class RemovedPictureSink : public PageSink {
  public:
    RemovedPictureSink(std::filesystem::path folder, InputFile input, uint32_t pages, bool replace)
        : folder_(std::move(folder)), input_(std::move(input)), pages_(pages), replace_(replace) {}

    bool AddPage(uint32_t page, std::unique_ptr<CxImage> picture, const CxImage *,
                 SinkFailure &failure) override {
        failure.page = page;
        const std::filesystem::path path =
            RemovedPicturePath(folder_, input_, pages_ > 1 ? page + 1 : 0);
        return WriteRemovedPicture(*picture, path, replace_, failure.reason);
    }

    bool Commit(PlacedOutput &, SinkFailure &) override { return true; }

  private:
    const std::filesystem::path folder_;
    const InputFile input_;
    const uint32_t pages_;
    const bool replace_;
};

} // namespace

std::unique_ptr<PageSink> MakeRemovedPictureSink(std::filesystem::path folder, InputFile input,
                                                 uint32_t pages, bool replace) {
    return std::make_unique<RemovedPictureSink>(std::move(folder), std::move(input), pages,
                                                replace);
}

} // namespace cli
