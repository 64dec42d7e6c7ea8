// Progress bar and messages of the batch tool; see progress_display.h.
#include "progress_display.h"

#include "name_quoting.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

// Before this much time and this share of the work, a time left would be a guess.
constexpr double kEstimateAfterSeconds = 2.0;
constexpr double kEstimateAfterShare = 0.01;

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

double EstimateSecondsLeft(double seconds, uint64_t pagesDone, uint64_t pagesKnown,
                           uint64_t filesKnown, uint64_t files) {
    if (pagesDone == 0 || filesKnown == 0 || seconds <= 0)
        return -1;
    const double unopened = static_cast<double>(files > filesKnown ? files - filesKnown : 0);
    const double perFile = static_cast<double>(pagesKnown) / static_cast<double>(filesKnown);
    const double pages = static_cast<double>(pagesKnown) + unopened * perFile;
    const double done = static_cast<double>(pagesDone);
    if (done / pages < kEstimateAfterShare)
        return -1;
    return std::max(0.0, pages - done) * seconds / done;
}

namespace {

// Set by SIGWINCH; the display asks the terminal for its width on its next drawing.
std::atomic<bool> gResized{false};

extern "C" void OnResize(int) {
    gResized.store(true);
}

void WatchResizes() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    struct sigaction action = {};
    action.sa_handler = OnResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

unsigned TerminalColumns(std::FILE *out) {
    struct winsize size = {};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE *out, bool terminal, bool quiet, unsigned columns)
    : out_(out), terminal_(terminal && !quiet), quiet_(quiet),
      columns_(columns ? columns : (terminal_ ? TerminalColumns(out) : 80)),
      followResize_(terminal_ && columns == 0), start_(std::chrono::steady_clock::now()),
      lastDraw_() {
    if (followResize_)
        WatchResizes();
}

void ProgressDisplay::FollowResizeLocked() const {
    if (followResize_ && gResized.exchange(false))
        columns_ = TerminalColumns(out_);
}

void ProgressDisplay::AddFiles(uint64_t files) {
    std::lock_guard<std::mutex> lock(mutex_);
    totalFiles_ += files;
    DrawLocked(false);
}

void ProgressDisplay::FilePagesKnown(uint32_t pages) {
    std::lock_guard<std::mutex> lock(mutex_);
    pagesKnown_ += std::max<uint32_t>(1, pages);
    ++filesKnown_;
}

void ProgressDisplay::PageFinished(bool ok, uint32_t pagesInFile) {
    std::lock_guard<std::mutex> lock(mutex_);
    (ok ? pagesOk_ : pagesFailed_)++;
    filesDone_ += 1.0 / std::max<uint32_t>(1, pagesInFile);
    DrawLocked(false);
}

void ProgressDisplay::FileCleaned(const std::string &input, const std::string &outputs,
                                  uint32_t pages) {
    if (quiet_ || terminal_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    WriteLocked("cleaned " + QuoteName(input) + " -> " + outputs + " (" + std::to_string(pages) +
                " page" + (pages == 1 ? "" : "s") + ")\n");
}

void ProgressDisplay::Error(const std::string &message) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearBarLocked();
    WriteLocked("trimora: " + WithoutControlCharacters(message) + "\n");
    DrawLocked(true);
}

std::string BandFlagText(const std::string &edges, unsigned maxBandPercent) {
    return "bands would reach past " + std::to_string(maxBandPercent) + " % of the page (" + edges +
           "); everything beyond was kept";
}

std::string InkFlagText(uint64_t kept, uint64_t reference) {
    const auto percent =
        static_cast<unsigned>(reference ? 100.0 * static_cast<double>(kept) / reference + 0.5 : 0);
    return "ink: the middle of the cleaned page keeps " + std::to_string(percent) +
           " % of the strokes a plain local threshold of the scan shows there (faded print "
           "wiped, or text turned to blobs?)";
}

void ProgressDisplay::PageFlagged(const std::string &input, uint32_t page, uint32_t pages,
                                  const std::vector<std::string> &reasons) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pagesFlagged_;
    if (quiet_)
        return;
    ClearBarLocked();
    std::string where =
        pages > 1 ? QuoteName(input) + " page " + std::to_string(page + 1) : QuoteName(input);
    for (const std::string &reason : reasons)
        WriteLocked("trimora: " + where + ": flagged: " + reason + "\n");
    DrawLocked(true);
}

void ProgressDisplay::PageKept(const std::string &input, uint32_t page, uint32_t pages,
                               const std::string &why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (quiet_)
        return;
    ClearBarLocked();
    std::string where =
        pages > 1 ? QuoteName(input) + " page " + std::to_string(page + 1) : QuoteName(input);
    WriteLocked("trimora: " + where + ": kept as it was: " + why + "\n");
    DrawLocked(true);
}

void ProgressDisplay::PageNotCleaned(const std::string &input, uint32_t page, uint32_t pages,
                                     const std::string &why) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearBarLocked();
    std::string where =
        pages > 1 ? QuoteName(input) + " page " + std::to_string(page + 1) : QuoteName(input);
    WriteLocked("trimora: " + where + ": not cleaned: " + why + "\n");
    DrawLocked(true);
}

void ProgressDisplay::Finish(const RunSummary &summary) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearBarLocked();
    if (quiet_)
        return;
    for (const std::string &skipped : summary.skipped)
        WriteLocked("skipped " + QuoteName(skipped) + ": named like an output of trimora clean\n");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const uint64_t pages = summary.pagesCleaned;
    double rate = seconds > 0 ? static_cast<double>(pages) / seconds : 0.0;
    char line[256];
    std::snprintf(
        line, sizeof line, "%s: %llu page%s cleaned from %llu file%s in %.1f s (%.1f pages/s)",
        summary.interrupted ? "interrupted" : "done", static_cast<unsigned long long>(pages),
        pages == 1 ? "" : "s", static_cast<unsigned long long>(summary.files),
        summary.files == 1 ? "" : "s", seconds, rate);
    std::string text = line;
    auto count = [](uint64_t n, const char *one, const char *many) {
        return "; " + std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (summary.pagesKept > 0)
        text += count(summary.pagesKept, "page kept as it was (no scan)",
                      "pages kept as they were (no scan)");
    if (summary.pagesNotCleaned > 0)
        text += count(summary.pagesNotCleaned, "page not cleaned (its scan cannot be read)",
                      "pages not cleaned (their scans cannot be read)");
    if (pagesFlagged_ > 0)
        text += count(pagesFlagged_, "page flagged", "pages flagged");
    if (summary.failedFiles > 0)
        text += count(summary.failedFiles, "file failed", "files failed");
    if (summary.notStartedFiles > 0)
        text += count(summary.notStartedFiles, "not started", "not started");
    if (!summary.skipped.empty())
        text += count(summary.skipped.size(), "file skipped as an earlier output",
                      "files skipped as earlier outputs");
    WriteLocked(text + "\n");
}

uint64_t ProgressDisplay::PagesOk() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pagesOk_;
}

uint64_t ProgressDisplay::PagesFailed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pagesFailed_;
}

std::string ProgressDisplay::BarText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    FollowResizeLocked();
    return BarTextLocked(std::chrono::steady_clock::now());
}

void ProgressDisplay::WriteLocked(const std::string &text) {
    if (broken_)
        return;
    if (std::fputs(text.c_str(), out_) < 0 || std::fflush(out_) != 0)
        broken_ = true;
}

void ProgressDisplay::ClearBarLocked() {
    if (barShown_) {
        WriteLocked("\r\033[K");
        barShown_ = false;
    }
}

std::string ProgressDisplay::BarTextLocked(std::chrono::steady_clock::time_point now) const {
    double share = totalFiles_ ? std::min(1.0, filesDone_ / static_cast<double>(totalFiles_)) : 0;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? static_cast<double>(pagesOk_ + pagesFailed_) / seconds : 0.0;
    char facts[160];
    int used = std::snprintf(facts, sizeof facts, " %3d%%  %llu pages  %.1f pages/s",
                             static_cast<int>(share * 100),
                             static_cast<unsigned long long>(pagesOk_ + pagesFailed_), rate);
    std::string text(facts, static_cast<size_t>(std::max(0, used)));
    // Reckoned in pages, not in the bar's shares of files: one long document among short
    // files would otherwise be counted as short as they are.
    const double left = EstimateSecondsLeft(seconds, pagesOk_ + pagesFailed_, pagesKnown_,
                                            filesKnown_, totalFiles_);
    if (seconds >= kEstimateAfterSeconds && left >= 0 && share < 1.0)
        text += "  " + FormatDuration(left) + " left";
    // The whole line stays within the terminal, or redrawing it in place would scroll.
    const size_t width = columns_ > 1 ? columns_ - 1 : 0;
    if (text.size() + 12 <= width) {
        size_t barWidth = std::min<size_t>(40, width - text.size() - 2);
        size_t filled = static_cast<size_t>(share * static_cast<double>(barWidth));
        std::string bar(filled, '#');
        bar.resize(barWidth, '.');
        text = "[" + bar + "]" + text;
    }
    if (text.size() > width)
        text.resize(width);
    return text;
}

void ProgressDisplay::DrawLocked(bool force) {
    if (!terminal_)
        return;
    // A bar wider than a narrowed terminal would wrap and scroll on every redraw.
    FollowResizeLocked();
    auto now = std::chrono::steady_clock::now();
    if (!force && barShown_ && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    WriteLocked("\r\033[K" + BarTextLocked(now));
    barShown_ = true;
}

} // namespace cli
