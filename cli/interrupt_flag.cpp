// Signal handling of the batch tool; see interrupt_flag.h.
#include "interrupt_flag.h"

#include <csignal>

namespace cli {

namespace {

// A signal handler can reach nothing but process-wide state; a lock-free atomic is safe
// to set from it.
std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int signalNumber) {
    if (gInterrupted.exchange(true)) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
}

} // namespace

const std::atomic<bool> &InstallInterruptFlag() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return gInterrupted;
}

} // namespace cli
