// What the batch tool tells the user while it works: a progress bar on a terminal (pages
// done, pages per second, time left), plain lines per file otherwise, errors always, and
// a summary at the end. Safe to call from every worker thread.
#ifndef TRIMORA_CLI_PROGRESS_DISPLAY_H
#define TRIMORA_CLI_PROGRESS_DISPLAY_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace cli {

class ProgressDisplay {
  public:
    // `terminal`: draw a bar, redrawn in place; otherwise print a line per finished file.
    // `quiet`: errors only.
    ProgressDisplay(std::FILE *out, bool terminal, bool quiet);

    void AddPages(uint64_t pages);
    void PageFinished(bool ok);
    void FileCleaned(const std::string &input, const std::string &outputs, uint32_t pages);
    void Error(const std::string &message);
    // A page the content guard kept from being emptied: it needs a person's look.
    void PageFlagged(const std::string &input, uint32_t page, uint32_t pages,
                     const std::string &edges, unsigned maxBandPercent);
    // Clears the bar and prints the summary line (unless quiet).
    void Finish(uint64_t files, uint64_t failedFiles, bool interrupted);

    uint64_t PagesOk() const;
    uint64_t PagesFailed() const;

  private:
    void DrawLocked(bool force);
    void ClearBarLocked();

    std::FILE *out_;
    bool terminal_;
    bool quiet_;
    mutable std::mutex mutex_;
    uint64_t totalPages_ = 0;
    uint64_t pagesOk_ = 0;
    uint64_t pagesFailed_ = 0;
    uint64_t pagesFlagged_ = 0;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace cli

#endif
