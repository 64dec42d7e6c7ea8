// Signal handling of the batch tool; see interrupt_flag.h.
#include "interrupt_flag.h"

#include <csignal>

#include "temporary_files.h"

namespace cli {

namespace {

// A signal handler can reach nothing but process-wide state; lock-free atomics are safe
// to set from it.
std::atomic<bool> gInterrupted{false};
std::atomic<int> gSignal{0};

extern "C" void OnInterrupt(int signalNumber) {
    int none = 0;
    gSignal.compare_exchange_strong(none, signalNumber);
    if (gInterrupted.exchange(true)) {
        // A second signal ends the run at once; only the hidden files being written go
        // with it.
        imaging::RemoveTemporaryFilesNow();
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
}

} // namespace

const std::atomic<bool> &InstallInterruptFlag() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    static_assert(std::atomic<int>::is_always_lock_free);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
    return gInterrupted;
}

int InterruptSignal() {
    return gSignal.load();
}

} // namespace cli
