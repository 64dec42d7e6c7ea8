// A multi-page TIFF output. Pages come from the workers in any order but are appended in
// page order, as they become next in line, so the file never depends on the number of
// workers and only the pages that wait for an earlier one are held in memory. The
// file is written hidden beside its target and takes its name once the last page is in.
#include <condition_variable>
#include <map>
#include <mutex>

#include "output_sinks.h"

namespace cli {

namespace {

class MultiPageTiffSink : public PageSink {
  public:
    MultiPageTiffSink(std::filesystem::path target, bool replace, uint32_t pages,
                      HeldPagesCounter held)
        : target_(std::move(target)), replace_(replace), pages_(pages), held_(std::move(held)) {}

    ~MultiPageTiffSink() override {
        // Pages still waiting are dropped with the output; the temporary file goes with the
        // writer.
        if (!waiting_.empty())
            held_(-static_cast<int>(waiting_.size()));
    }

    bool AddPage(uint32_t page, std::unique_ptr<CxImage> image, const CxImage *,
                 SinkFailure &failure) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (failed_) {
            failure = failure_;
            return false;
        }
        waiting_.emplace(page, std::move(image));
        held_(+1);
        // One thread appends at a time: every page that is next in line, including those
        // that other workers leave while it writes.
        if (appending_)
            return true;
        const bool ok = AppendInOrder(lock);
        if (!ok)
            failure = failure_;
        return ok;
    }

    bool Commit(PlacedOutput &placed, SinkFailure &failure) override {
        std::unique_lock<std::mutex> lock(mutex_);
        appended_.wait(lock, [&] { return !appending_; });
        if (!AppendInOrder(lock)) {
            failure = failure_;
            return false;
        }
        failure.page = pages_ > 0 ? pages_ - 1 : 0;
        if (next_ != pages_) {
            failure.reason = "not every page reached the TIFF file";
            return false;
        }
        if (!writer_.Commit(failure.reason, replace_)) {
            failure.wholeFile = true;
            return false;
        }
        placed.files.push_back(target_.string());
        return true;
    }

  private:
    // Called with the lock held and no other thread appending; the lock is let go while a
    // page is encoded.
    bool AppendInOrder(std::unique_lock<std::mutex> &lock) {
        appending_ = true;
        for (;;) {
            auto next = waiting_.find(next_);
            if (failed_ || next == waiting_.end())
                break;
            std::unique_ptr<CxImage> current = std::move(next->second);
            waiting_.erase(next);
            const uint32_t index = next_;
            lock.unlock();
            std::string error;
            const bool ok = (opened_ || (opened_ = writer_.Open(target_.string(), error))) &&
                            writer_.AddPage(*current, error);
            current.reset();
            held_(-1);
            lock.lock();
            if (!ok) {
                failed_ = true;
                failure_ = {index, error};
                writer_.Abort();
                break;
            }
            ++next_;
        }
        appending_ = false;
        appended_.notify_all();
        return !failed_;
    }

    const std::filesystem::path target_;
    const bool replace_;
    const uint32_t pages_;
    const HeldPagesCounter held_;
    std::mutex mutex_;
    std::condition_variable appended_;
    std::map<uint32_t, std::unique_ptr<CxImage>> waiting_;
    uint32_t next_ = 0; // the page to append next
    bool appending_ = false;
    bool opened_ = false;
    bool failed_ = false;
    SinkFailure failure_;
    imaging::MultiPageTiffWriter writer_; // touched only by the appending thread
};

} // namespace

std::unique_ptr<PageSink> MakeMultiPageTiffSink(std::filesystem::path target, bool replace,
                                                uint32_t pages, HeldPagesCounter held) {
    return std::make_unique<MultiPageTiffSink>(std::move(target), replace, pages, std::move(held));
}

} // namespace cli
