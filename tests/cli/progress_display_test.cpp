// The progress bar: it never moves backwards when a multi-page file reveals its pages,
// always fits the terminal's width, and shows no time left before one can be estimated;
// the time left is reckoned in pages, over files of any length.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "progress_display.h"

namespace {

int SharePercent(const std::string &bar) {
    size_t percent = bar.find('%');
    size_t start = bar.find_last_of(" ]", percent);
    return std::stoi(bar.substr(start + 1, percent - start - 1));
}

TEST(ProgressDisplay, NeverMovesBackwardsWhenPagesAreLearnt) {
    cli::ProgressDisplay progress(stderr, false, true, 100);
    progress.AddFiles(4);
    std::vector<int> shares;
    // A one-page file, then a 10-page file whose count is learnt as it starts, and so on.
    progress.PageFinished(true, 1);
    shares.push_back(SharePercent(progress.BarText()));
    for (int page = 0; page < 10; ++page) {
        progress.PageFinished(page != 3, 10);
        shares.push_back(SharePercent(progress.BarText()));
    }
    progress.PageFinished(true, 1);
    progress.PageFinished(false, 1);
    shares.push_back(SharePercent(progress.BarText()));
    for (size_t i = 1; i < shares.size(); ++i)
        EXPECT_GE(shares[i], shares[i - 1]) << i;
    EXPECT_EQ(shares.front(), 25);
    EXPECT_EQ(shares.back(), 100);
    EXPECT_EQ(progress.PagesOk(), 11u);
    EXPECT_EQ(progress.PagesFailed(), 2u);
}

struct TimeLeftCase {
    const char *name;
    double seconds;
    uint64_t pagesDone, pagesKnown, filesKnown, files;
    double left; // negative: no estimate yet
};

class TimeLeft : public testing::TestWithParam<TimeLeftCase> {};

TEST_P(TimeLeft, ComesFromThePagesDoneAndThePagesKnown) {
    const TimeLeftCase &c = GetParam();
    EXPECT_DOUBLE_EQ(
        cli::EstimateSecondsLeft(c.seconds, c.pagesDone, c.pagesKnown, c.filesKnown, c.files),
        c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeLeft,
    testing::Values(
        // A one-page file took 10 s, then a 50-page document was opened: 50 pages of 10 s
        // are left, although half of the files are done.
        TimeLeftCase{"ALongDocumentAfterAShortFile", 10, 1, 51, 2, 2, 500},
        // Files not opened yet count as many pages as the opened ones on average.
        TimeLeftCase{"UnopenedFilesTakeTheAverage", 10, 5, 10, 1, 4, 70},
        TimeLeftCase{"EveryPageDone", 30, 12, 12, 3, 3, 0},
        TimeLeftCase{"NothingDoneYet", 5, 0, 10, 1, 3, -1},
        TimeLeftCase{"NoFileOpenedYet", 5, 0, 0, 0, 3, -1},
        // One page in a thousand is too little to go by.
        TimeLeftCase{"TooLittleDone", 5, 1, 1000, 1, 1, -1}),
    [](const testing::TestParamInfo<TimeLeftCase> &info) { return std::string(info.param.name); });

class BarWidth : public testing::TestWithParam<unsigned> {};

TEST_P(BarWidth, FitsTheTerminal) {
    cli::ProgressDisplay progress(stderr, false, true, GetParam());
    progress.AddFiles(123456);
    progress.PageFinished(true, 7);
    std::string bar = progress.BarText();
    EXPECT_LT(bar.size(), GetParam());
    EXPECT_EQ(bar.find("left"), std::string::npos) << "no estimate right at the start: " << bar;
}

INSTANTIATE_TEST_SUITE_P(Widths, BarWidth, testing::Values(10u, 20u, 40u, 60u, 80u, 200u));

// A terminal for the display to draw on, whose size the test sets.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slave_ = std::fopen(ptsname(master_), "w");
    }
    ~PseudoTerminal() {
        if (slave_)
            std::fclose(slave_);
        if (master_ >= 0)
            close(master_);
    }
    std::FILE *stream() const { return slave_; }
    void Resize(unsigned short columns) const {
        struct winsize size = {};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(fileno(slave_), TIOCSWINSZ, &size);
    }

  private:
    int master_ = -1;
    std::FILE *slave_ = nullptr;
};

TEST(ProgressDisplay, FollowsATerminalResize) {
    PseudoTerminal terminal;
    ASSERT_NE(terminal.stream(), nullptr);
    terminal.Resize(120);
    cli::ProgressDisplay progress(terminal.stream(), true, false);
    progress.AddFiles(10);
    EXPECT_GE(progress.BarText().size(), 60u) << progress.BarText();
    terminal.Resize(40);
    std::raise(SIGWINCH);
    progress.PageFinished(true, 1);
    EXPECT_LT(progress.BarText().size(), 40u) << progress.BarText();
}

} // namespace
