// Handle-addressed memory blocks. A handle points at a small header that sits in front of
// the block's bytes. Live blocks are kept in a registry, so that a freed, foreign or
// corrupted handle is recognised and refused instead of being dereferenced: callers of the
// exchange format hand blocks across library boundaries, and a stale handle there must
// fail, not crash.
#include "globalmem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

struct GlobalMemBlock {
    size_t size;
    unsigned lockCount;
    unsigned flags;
    // Keeps the bytes that follow aligned for any type.
    alignas(std::max_align_t) unsigned char bytes[1];
};

namespace {

constexpr size_t kHeaderSize = offsetof(GlobalMemBlock, bytes);
constexpr unsigned kKnownFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

class Registry {
  public:
    bool add(GlobalMemBlock *block) noexcept {
        std::lock_guard<std::mutex> guard(mutex_);
        try {
            live_.insert(block);
            return true;
        } catch (...) {
            return false;
        }
    }
    bool remove(GlobalMemBlock *block) noexcept {
        std::lock_guard<std::mutex> guard(mutex_);
        return live_.erase(block) == 1;
    }
    // Runs `action` on the block under the registry's lock when the handle is live.
    template <typename Action> bool with(GlobalMemBlock *block, Action action) noexcept {
        std::lock_guard<std::mutex> guard(mutex_);
        if (block == nullptr || live_.find(block) == live_.end())
            return false;
        action(*block);
        return true;
    }

  private:
    std::mutex mutex_;
    std::unordered_set<GlobalMemBlock *> live_;
};

Registry &registry() noexcept {
    // Constructed on first use and never destroyed, so blocks freed from static
    // destructors of other libraries still find it.
    static Registry *instance = new (std::nothrow) Registry();
    return *instance;
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(unsigned flags, size_t bytes) {
    if ((flags & ~kKnownFlags) != 0)
        return nullptr;
    if (bytes > SIZE_MAX - kHeaderSize - sizeof(std::max_align_t))
        return nullptr;
    size_t total = kHeaderSize + (bytes == 0 ? 1 : bytes);
    void *memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, total) : std::malloc(total);
    if (memory == nullptr)
        return nullptr;
    auto *block = static_cast<GlobalMemBlock *>(memory);
    block->size = bytes;
    block->lockCount = 0;
    block->flags = flags;
    if (!registry().add(block)) {
        std::free(memory);
        return nullptr;
    }
    return block;
}

void *GlobalLock(HGLOBAL handle) {
    void *first = nullptr;
    registry().with(handle, [&](GlobalMemBlock &block) {
        if (block.lockCount != UINT32_MAX) {
            ++block.lockCount;
            first = block.bytes;
        }
    });
    return first;
}

int GlobalUnlock(HGLOBAL handle) {
    int stillLocked = 0;
    registry().with(handle, [&](GlobalMemBlock &block) {
        if (block.lockCount > 0)
            --block.lockCount;
        stillLocked = block.lockCount > 0 ? 1 : 0;
    });
    return stillLocked;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (handle == nullptr)
        return nullptr;
    if (!registry().remove(handle))
        return handle;
    std::free(handle);
    return nullptr;
}

size_t GlobalSize(HGLOBAL handle) {
    size_t size = 0;
    registry().with(handle, [&](GlobalMemBlock &block) { size = block.size; });
    return size;
}

} // extern "C"
