// The resource budget of a corpus replay: a memory limit and a per-input time limit, the
// replay driver's counterpart of libFuzzer's -rss_limit_mb and -timeout. A watchdog
// thread ends the process with a message naming the input that broke the budget, so a
// slow or greedy file fails the test run instead of only slowing it down.
#ifndef TRIMORA_FUZZ_REPLAY_BUDGET_H
#define TRIMORA_FUZZ_REPLAY_BUDGET_H

#include <cstdint>
#include <memory>
#include <string>

namespace replay {

struct BudgetLimits {
    uint64_t rssLimitMb = 1024;
    // Processor time, not wall time: the verdict must not depend on how busy the machine
    // is with other tests.
    double timeoutSeconds = 5;
};

// Reads "-rss_limit_mb=N" and "-timeout=N"; false for any other argument.
bool ParseBudgetFlag(const char *argument, BudgetLimits &limits);

class Budget {
  public:
    // Starts the watchdog; without AddressSanitizer (whose shadow memory needs the address
    // space) also caps the address space so that a runaway allocation fails early.
    explicit Budget(const BudgetLimits &limits);
    ~Budget();
    Budget(const Budget &) = delete;
    Budget &operator=(const Budget &) = delete;

    // Brackets one input. After it, false (with a message) when the peak memory of the
    // process has passed the limit; the watchdog ends the process while the input is
    // still running when either limit is passed.
    void Begin(const std::string &input);
    bool End();

    // The input that took the most processor time so far, and that time.
    const std::string &SlowestInput() const { return slowestInput_; }
    double SlowestSeconds() const { return slowestSeconds_; }
    // The most resident memory the process has held so far.
    static uint64_t PeakMegabytes();

  private:
    struct Watchdog;
    BudgetLimits limits_;
    std::unique_ptr<Watchdog> watchdog_;
    std::string slowestInput_;
    double slowestSeconds_ = 0;
};

} // namespace replay

#endif
