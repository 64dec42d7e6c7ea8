// One image file per page (PNG, PBM, JPEG). Each page is written to a hidden file beside
// its name as soon as it comes; once every page is written they take their names together,
// in page order, so that a file's pages appear all at once or not at all.
#include <cstdio>
#include <map>
#include <mutex>

#include "output_sinks.h"
#include "output_target.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Page files that an earlier run of a longer (or shorter) version of the document left
// under the names of this one: NAME-pNNNN.EXT beyond its last page, or NAME.EXT beside
// its pages. Only contiguous page numbers are looked at, so that no folder is listed.
std::vector<std::string> StalePageFiles(const fs::path &single, uint32_t pages) {
    std::vector<std::string> stale;
    std::error_code ec;
    const fs::path folder = single.parent_path();
    const std::string stem = single.stem().string();
    const std::string extension = single.extension().string();
    if (pages > 1 && fs::exists(fs::symlink_status(single, ec)))
        stale.push_back(single.string());
    for (uint32_t page = pages > 1 ? pages + 1 : 1;; ++page) {
        char number[16];
        std::snprintf(number, sizeof number, "-p%04u", page);
        const fs::path candidate = folder / (stem + number + extension);
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            break;
        stale.push_back(candidate.string());
    }
    return stale;
}

class PageFilesSink : public PageSink {
  public:
    explicit PageFilesSink(PageFilesPlan plan) : plan_(std::move(plan)) {}

    bool AddPage(uint32_t page, std::unique_ptr<CxImage> image, const CxImage *,
                 SinkFailure &failure) override {
        failure.page = page;
        if (page >= plan_.names.size()) {
            failure.reason = "a page beyond the file's last";
            return false;
        }
        const fs::path &target = plan_.names[page];
        if (!CheckOutputTarget(target, plan_.input, plan_.replace, failure.reason))
            return false;
        auto written = std::make_unique<imaging::PendingImageFile>();
        if (!written->Write(*image, target.string(), plan_.format, failure.reason,
                            plan_.jpegQuality))
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.emplace(page, std::move(written));
        return true;
    }

    bool Commit(PlacedOutput &placed, SinkFailure &failure) override {
        std::lock_guard<std::mutex> lock(mutex_);
        failure.page = 0;
        std::vector<std::string> published;
        for (auto &[page, written] : pending_) {
            if (!written->Publish(failure.reason, plan_.replace)) {
                // Rare (a rename in a folder just written to): take back what appeared.
                for (const auto &name : published)
                    std::remove(name.c_str());
                pending_.clear();
                return false;
            }
            published.push_back(plan_.names[page].string());
        }
        pending_.clear();
        placed.files = std::move(published);
        placed.staleFiles = StalePageFiles(plan_.single, static_cast<uint32_t>(plan_.names.size()));
        return true;
    }

  private:
    const PageFilesPlan plan_;
    std::mutex mutex_;
    std::map<uint32_t, std::unique_ptr<imaging::PendingImageFile>> pending_;
};

} // namespace

std::unique_ptr<PageSink> MakePageFilesSink(PageFilesPlan plan) {
    return std::make_unique<PageFilesSink>(std::move(plan));
}

} // namespace cli
