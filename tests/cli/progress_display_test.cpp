// The progress bar: it never moves backwards when a multi-page file reveals its pages,
// always fits the terminal's width, and shows no time left before one can be estimated.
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

} // namespace
