// Ctrl+C (SIGINT) and SIGTERM turn into a flag that the batch polls between pages, so
// that an interrupted run abandons unfinished outputs instead of leaving them half
// written. A second signal ends the process at once.
#ifndef TRIMORA_CLI_INTERRUPT_FLAG_H
#define TRIMORA_CLI_INTERRUPT_FLAG_H

#include <atomic>

namespace cli {

// Installs the handlers (once) and gives the flag they set.
const std::atomic<bool> &InstallInterruptFlag();

} // namespace cli

#endif
