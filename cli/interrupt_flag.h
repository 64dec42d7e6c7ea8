// Ctrl+C (SIGINT), SIGTERM and SIGHUP turn into a flag that the batch polls between
// pages, so that an interrupted run abandons unfinished outputs (removing their temporary
// files) instead of leaving them half written. A second signal ends the process at once,
// removing only the hidden temporary files being written.
#ifndef TRIMORA_CLI_INTERRUPT_FLAG_H
#define TRIMORA_CLI_INTERRUPT_FLAG_H

#include <atomic>

namespace cli {

// Installs the handlers (once) and gives the flag they set.
const std::atomic<bool> &InstallInterruptFlag();

// The first signal received, 0 while none was.
int InterruptSignal();

// The conventional exit status after `signalNumber`: 128 + its number (130 for SIGINT,
// 143 for SIGTERM, 129 for SIGHUP).
inline int ExitStatusForSignal(int signalNumber) {
    return 128 + signalNumber;
}

} // namespace cli

#endif
