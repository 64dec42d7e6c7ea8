// The replay driver's memory and time limits: a watchdog thread that samples the process's
// resident memory and the processor time of the current input, and the peak memory
// checked after every input.
#include "replay_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// Set by either GCC's or Clang's way of reporting AddressSanitizer; when set, the constructor
// leaves the address space uncapped.
#define TRIMORA_REPLAY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRIMORA_REPLAY_UNDER_ASAN 1
#endif
#endif

namespace replay {
namespace {

constexpr uint64_t kMb = uint64_t{1} << 20;

// Processor time of the whole process, every thread included, as one number of seconds.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Fields of /proc/self/statm, in pages: 0 is the address space, 1 the resident set.
uint64_t StatmBytes(int field) {
    // Gives 0 when the file cannot be opened or its two fields do not parse, so the resident check
    // never fires and the address cap falls to twice the limit; `field` must be 0 or 1.
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    unsigned long long values[2] = {0, 0};
    const int read = std::fscanf(statm, "%llu %llu", &values[0], &values[1]);
    std::fclose(statm);
    return read == 2 ? values[field] * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// ru_maxrss is the high-water mark of the whole run and never falls, so once past the limit every
// later End also fails.
uint64_t PeakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

// _Exit skips destructors and atexit handlers, so the watchdog thread can end the process while
// the input is still running; it does not flush streams, hence the fflush.
[[noreturn]] void Breach(const std::string &input, const char *what) {
    std::fprintf(stderr, "replay budget broken by %s: %s\n", input.c_str(), what);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

uint64_t Budget::PeakMegabytes() {
    return PeakRssBytes() / kMb;
}

bool ParseBudgetFlag(const char *argument, BudgetLimits &limits) {
    // Gives the text after a matching prefix, otherwise nullptr; strtoull and strtod read text
    // that is not a number as 0.
    const auto value = [argument](const char *flag) -> const char * {
        const size_t n = std::strlen(flag);
        return std::strncmp(argument, flag, n) == 0 ? argument + n : nullptr;
    };
    if (const char *mb = value("-rss_limit_mb=")) {
        limits.rssLimitMb = std::strtoull(mb, nullptr, 10);
        return true;
    }
    if (const char *seconds = value("-timeout=")) {
        limits.timeoutSeconds = std::strtod(seconds, nullptr);
        return true;
    }
    return false;
}

struct Budget::Watchdog {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool running = false;
    std::string input;
    double started = 0;
    std::thread thread;

    void Watch(const BudgetLimits &limits) {
        std::unique_lock lock(mutex);
        while (!stop) {
            // Wakes every 50 ms or when notified, and samples while holding the lock, so Begin and
            // End wait for a sample to finish.
            wake.wait_for(lock, std::chrono::milliseconds(50));
            if (!running)
                continue;
            // Example: started at 2.0 s, now 7.1 s, so 5.1 s used, which passes the default limit
            // of 5 and ends the process.
            if (ProcessCpuSeconds() - started > limits.timeoutSeconds)
                Breach(input, "more processor time than the per-input limit (-timeout)");
            if (StatmBytes(1) > limits.rssLimitMb * kMb)
                Breach(input, "more resident memory than the limit (-rss_limit_mb)");
        }
    }
};

Budget::Budget(const BudgetLimits &limits)
    : limits_(limits), watchdog_(std::make_unique<Watchdog>()) {
#ifndef TRIMORA_REPLAY_UNDER_ASAN
    // Twice the memory limit on top of what is mapped already (code, libraries): an
    // allocation beyond that fails at once instead of taking the machine's memory.
    const rlimit cap{StatmBytes(0) + 2 * limits_.rssLimitMb * kMb,
                     StatmBytes(0) + 2 * limits_.rssLimitMb * kMb};
    // Example: 100 MB mapped and the default 1024 MB limit give a cap of 2148 MB; a failure of
    // setrlimit is ignored.
    setrlimit(RLIMIT_AS, &cap);
#endif
    // Started after limits_ is set; the lambda keeps `this`, which copying cannot break because
    // copies are deleted.
    watchdog_->thread = std::thread([this] { watchdog_->Watch(limits_); });
}

Budget::~Budget() {
    {
        std::lock_guard lock(watchdog_->mutex);
        // Set under the lock so that Watch sees it as soon as it wakes; the notify cuts the 50 ms
        // wait short.
        watchdog_->stop = true;
    }
    watchdog_->wake.notify_one();
    watchdog_->thread.join();
}

void Budget::Begin(const std::string &input) {
    std::lock_guard lock(watchdog_->mutex);
    watchdog_->input = input;
    watchdog_->started = ProcessCpuSeconds();
    watchdog_->running = true;
}

bool Budget::End() {
    std::string input;
    double seconds = 0;
    {
        std::lock_guard lock(watchdog_->mutex);
        watchdog_->running = false;
        seconds = ProcessCpuSeconds() - watchdog_->started;
        input = watchdog_->input;
    }
    // Strictly greater, so of two equally slow inputs the earlier one is kept.
    if (seconds > slowestSeconds_) {
        slowestSeconds_ = seconds;
        slowestInput_ = input;
    }
    if (PeakRssBytes() > limits_.rssLimitMb * kMb) {
        std::fprintf(stderr, "replay budget broken by %s: peak memory %llu MB, limit %llu MB\n",
                     input.c_str(), static_cast<unsigned long long>(PeakRssBytes() / kMb),
                     static_cast<unsigned long long>(limits_.rssLimitMb));
        return false;
    }
    return true;
}

} // namespace replay
