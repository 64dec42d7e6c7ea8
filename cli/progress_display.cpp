// Progress bar and messages of the batch tool; see progress_display.h.
#include "progress_display.h"

namespace cli {

namespace {

std::string FormatDuration(double seconds) {
    if (seconds < 0)
        seconds = 0;
    auto total = static_cast<unsigned long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lu:%02lu", total / 60, total % 60);
    return text;
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE *out, bool terminal, bool quiet)
    : out_(out), terminal_(terminal && !quiet), quiet_(quiet),
      start_(std::chrono::steady_clock::now()), lastDraw_() {}

void ProgressDisplay::AddPages(uint64_t pages) {
    std::lock_guard<std::mutex> lock(mutex_);
    totalPages_ += pages;
    DrawLocked(false);
}

void ProgressDisplay::PageFinished(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    (ok ? pagesOk_ : pagesFailed_)++;
    DrawLocked(false);
}

void ProgressDisplay::FileCleaned(const std::string &input, const std::string &outputs,
                                  uint32_t pages) {
    if (quiet_ || terminal_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(out_, "cleaned %s -> %s (%u page%s)\n", input.c_str(), outputs.c_str(), pages,
                 pages == 1 ? "" : "s");
    std::fflush(out_);
}

void ProgressDisplay::Error(const std::string &message) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearBarLocked();
    std::fprintf(out_, "trimora: %s\n", message.c_str());
    std::fflush(out_);
    DrawLocked(true);
}

void ProgressDisplay::PageFlagged(const std::string &input, uint32_t page, uint32_t pages,
                                  const std::string &edges, unsigned maxBandPercent) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pagesFlagged_;
    if (quiet_)
        return;
    ClearBarLocked();
    std::string where = pages > 1 ? input + " page " + std::to_string(page + 1) : input;
    std::fprintf(out_,
                 "trimora: %s: flagged: bands would reach past %u %% of the page (%s); "
                 "everything beyond was kept\n",
                 where.c_str(), maxBandPercent, edges.c_str());
    std::fflush(out_);
    DrawLocked(true);
}

void ProgressDisplay::Finish(uint64_t files, uint64_t failedFiles, bool interrupted) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearBarLocked();
    if (quiet_)
        return;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double rate = seconds > 0 ? static_cast<double>(pagesOk_) / seconds : 0.0;
    std::fprintf(out_, "%s: %llu page%s cleaned from %llu file%s in %.1f s (%.1f pages/s)",
                 interrupted ? "interrupted" : "done", static_cast<unsigned long long>(pagesOk_),
                 pagesOk_ == 1 ? "" : "s", static_cast<unsigned long long>(files),
                 files == 1 ? "" : "s", seconds, rate);
    if (pagesFlagged_ > 0)
        std::fprintf(out_, "; %llu page%s flagged", static_cast<unsigned long long>(pagesFlagged_),
                     pagesFlagged_ == 1 ? "" : "s");
    if (failedFiles > 0)
        std::fprintf(out_, "; %llu file%s failed", static_cast<unsigned long long>(failedFiles),
                     failedFiles == 1 ? "" : "s");
    std::fprintf(out_, "\n");
    std::fflush(out_);
}

uint64_t ProgressDisplay::PagesOk() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pagesOk_;
}

uint64_t ProgressDisplay::PagesFailed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pagesFailed_;
}

void ProgressDisplay::ClearBarLocked() {
    if (barShown_) {
        std::fprintf(out_, "\r\033[K");
        barShown_ = false;
    }
}

void ProgressDisplay::DrawLocked(bool force) {
    if (!terminal_)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!force && barShown_ && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    uint64_t done = pagesOk_ + pagesFailed_;
    uint64_t total = totalPages_ < done ? done : totalPages_;
    constexpr int kWidth = 30;
    int filled = total ? static_cast<int>(kWidth * done / total) : 0;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    std::string left = rate > 0 ? FormatDuration(static_cast<double>(total - done) / rate) : "?";
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(out_, "\r\033[K[%s] %llu/%llu pages  %.1f pages/s  %s left", bar.c_str(),
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                 rate, left.c_str());
    std::fflush(out_);
    barShown_ = true;
}

} // namespace cli
