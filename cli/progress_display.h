// What the batch tool tells the user while it works: a progress bar on a terminal (share
// of the work done, pages cleaned, pages per second, time left once it can be estimated
// from the pages done and the pages known),
// plain lines per file otherwise, errors always, and a summary at the end. Safe to call
// from every worker thread. Once the stream fails (a closed pipe), it stays silent.
#ifndef TRIMORA_CLI_PROGRESS_DISPLAY_H
#define TRIMORA_CLI_PROGRESS_DISPLAY_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

// What the summary line states at the end of a run.
struct RunSummary {
    uint64_t files = 0;
    uint64_t failedFiles = 0;
    uint64_t notStartedFiles = 0;
    uint64_t pagesCleaned = 0;    // pages whose scan was cleaned and written
    uint64_t pagesKept = 0;       // PDF pages with no scan, copied as they were
    uint64_t pagesNotCleaned = 0; // PDF pages with a scan that could not be read
    std::vector<std::string> skipped;
    bool interrupted = false;
};

// Why a page was flagged, as the progress output words it: the content guard kept bands
// from reaching past `maxBandPercent` % of the page at `edges` ("top, left"); the ink
// guard found that the cleaned page's middle keeps `kept` of the `reference` runs of ink
// a plain local threshold of the scan sees there.
std::string BandFlagText(const std::string &edges, unsigned maxBandPercent);
std::string InkFlagText(uint64_t kept, uint64_t reference);

// The time left, in seconds: the pages still to do at the rate of those done so far
// (`pagesDone` in `seconds`). The pages to do are those of the files whose page count is
// known (`pagesKnown` over `filesKnown` of the `files`), and for each file not opened yet
// as many as the known ones have on average. Negative while there is nothing to go by.
double EstimateSecondsLeft(double seconds, uint64_t pagesDone, uint64_t pagesKnown,
                           uint64_t filesKnown, uint64_t files);

class ProgressDisplay {
  public:
    // `terminal`: draw a bar, redrawn in place; otherwise print a line per finished file.
    // `quiet`: errors only. `columns`: the terminal's width (0: ask the terminal of `out`,
    // and ask again whenever it is resized: SIGWINCH).
    ProgressDisplay(std::FILE *out, bool terminal, bool quiet, unsigned columns = 0);

    // The work is counted in files, each worth the same share whatever its page count
    // (which is learnt only while it is worked on), so the bar never moves backwards.
    void AddFiles(uint64_t files);
    // A file's page count is known: once per file, when it is opened (a file that fails
    // before that counts as one page). The time left is reckoned from these.
    void FilePagesKnown(uint32_t pages);
    // One page of a file of `pagesInFile` pages is done (cleaned, failed or skipped).
    void PageFinished(bool ok, uint32_t pagesInFile);
    void FileCleaned(const std::string &input, const std::string &outputs, uint32_t pages);
    void Error(const std::string &message);
    // A page a guard flagged (the content guard kept it from being emptied, the ink guard
    // found it lost its ink), with one reason a line: it needs a person's look.
    void PageFlagged(const std::string &input, uint32_t page, uint32_t pages,
                     const std::vector<std::string> &reasons);
    // A PDF page left as it was, and why (unless quiet).
    void PageKept(const std::string &input, uint32_t page, uint32_t pages, const std::string &why);
    // A PDF page whose scan is left as it was because it cannot be read, and why: shown
    // even when quiet, as an error is, since the user's page was not cleaned.
    void PageNotCleaned(const std::string &input, uint32_t page, uint32_t pages,
                        const std::string &why);
    // Clears the bar and prints the files skipped and the summary line (unless quiet).
    void Finish(const RunSummary &summary);

    uint64_t PagesOk() const;
    uint64_t PagesFailed() const;
    // The bar as it would be drawn now, without the leading carriage return.
    std::string BarText() const;

  private:
    // Writes unless the stream has failed: a reader that went away (`... 2>&1 | head -1`)
    // ends the progress output, never the run.
    void WriteLocked(const std::string &text);
    void DrawLocked(bool force);
    // After a terminal resize, the new width.
    void FollowResizeLocked() const;
    void ClearBarLocked();
    std::string BarTextLocked(std::chrono::steady_clock::time_point now) const;

    std::FILE *out_;
    bool terminal_;
    bool quiet_;
    mutable unsigned columns_;
    bool followResize_; // the width was asked of the terminal
    mutable std::mutex mutex_;
    uint64_t totalFiles_ = 0;
    double filesDone_ = 0; // in shares of files
    uint64_t pagesOk_ = 0;
    uint64_t pagesFailed_ = 0;
    uint64_t pagesFlagged_ = 0;
    uint64_t pagesKnown_ = 0; // the pages of the files whose page count is known
    uint64_t filesKnown_ = 0;
    bool barShown_ = false;
    bool broken_ = false; // a write failed: nothing more is written
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace cli

#endif
