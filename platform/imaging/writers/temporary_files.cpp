// The process's temporary files, for a signal handler; see temporary_files.h.
#include "temporary_files.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace imaging {

namespace {

// More than the files one run ever writes at once (one per worker, and the pages of one
// file in PNG or PBM), so that in practice every file is recorded.
constexpr int kSlots = 256;

enum SlotState : int { kFree, kFilling, kHeld };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

Slot gSlots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

int RegisterTemporaryFile(const char *path) {
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (gSlots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(gSlots[i].path, path, length + 1);
            gSlots[i].state.store(kHeld, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void UnregisterTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots)
        gSlots[slot].state.store(kFree, std::memory_order_release);
}

void RemoveTemporaryFilesNow() {
    for (Slot &slot : gSlots)
        if (slot.state.load(std::memory_order_acquire) == kHeld)
            unlink(slot.path);
}

} // namespace imaging
