// Handle-addressed memory blocks: exact sizes, zero fill, lock counting, and handles that
// are null, freed or foreign being refused instead of used.
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "globalmem.h"

// Huge requests must come back null here, also under AddressSanitizer.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options() {
    // AddressSanitizer normally reports and aborts on an allocation it cannot satisfy; this option
    // makes it return null, so GlobalAlloc can pass that null on for the huge sizes below.
    return "allocator_may_return_null=1";
}

namespace {

TEST(GlobalAlloc, GivesZeroFilledBlocksOfExactlyTheSizeAskedFor) {
    // Covers an empty block, single bytes, a size just past a 4096-byte page, and one mebibyte.
    for (size_t size : {size_t{0}, size_t{1}, size_t{48}, size_t{4099}, size_t{1} << 20}) {
        HGLOBAL block = GlobalAlloc(GHND, size);
        ASSERT_NE(block, nullptr) << size;
        // GlobalSize must report the exact size asked for, with no rounding up.
        EXPECT_EQ(GlobalSize(block), size);
        auto *bytes = static_cast<unsigned char *>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr) << size;
        // The locked pointer must be aligned for any standard type.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
        std::vector<unsigned char> zeros(size, 0);
        // For size 0, memcmp is not called at all, because zeros.data() may be null for an empty
        // vector and passing null to memcmp is undefined even when the count is 0.
        EXPECT_TRUE(size == 0 || std::memcmp(bytes, zeros.data(), size) == 0) << size;
        GlobalUnlock(block);
        // GlobalFree returns null on success and gives the handle back on failure, as the Handles
        // tests check.
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST(GlobalAlloc, RefusesUnknownFlagsAndImpossibleSizes) {
    // 0x1000 is outside the flags GlobalAlloc accepts, so the request is refused even though its
    // size is small.
    EXPECT_EQ(GlobalAlloc(0x1000u, 16), nullptr);
    // Sizes at and just below SIZE_MAX, and 2^62 bytes, can never be supplied, and each must give
    // null.
    EXPECT_EQ(GlobalAlloc(GHND, SIZE_MAX), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, size_t{1} << 62), nullptr);
}

TEST(GlobalAlloc, MoveableWithoutZeroFillStillWorks) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(block, nullptr);
    auto *bytes = static_cast<unsigned char *>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // Writing all 64 bytes shows the full requested size is usable even without zero fill.
    std::memset(bytes, 0xAB, 64);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

// GlobalUnlock says whether the block is still locked: locks are counted.
TEST(GlobalLock, CountsLocks) {
    HGLOBAL block = GlobalAlloc(GHND, 10);
    void *first = GlobalLock(block);
    EXPECT_EQ(GlobalLock(block), first);
    // After two locks, the first unlock leaves the count at 1 and returns nonzero, and the second
    // brings it to 0 and returns 0.
    EXPECT_NE(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0) << "unlocking an unlocked block";
    EXPECT_EQ(GlobalLock(block), first) << "the block stays where it is";
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(Handles, NullFreedAndForeignHandlesAreRefused) {
    int local = 0;
    // The address of a stack variable was never returned by GlobalAlloc, so it must be treated as
    // an unknown handle.
    HGLOBAL foreign = reinterpret_cast<HGLOBAL>(&local);
    HGLOBAL freed = GlobalAlloc(GHND, 32);
    ASSERT_EQ(GlobalFree(freed), nullptr);
    for (HGLOBAL handle : {HGLOBAL{nullptr}, foreign, freed}) {
        EXPECT_EQ(GlobalLock(handle), nullptr);
        EXPECT_EQ(GlobalUnlock(handle), 0);
        EXPECT_EQ(GlobalSize(handle), 0u);
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    // A foreign handle is given back, and the EXPECT_EQ(local, 0) check below shows its memory was
    // not touched.
    EXPECT_EQ(GlobalFree(foreign), foreign);
    EXPECT_EQ(GlobalFree(freed), freed) << "a second free gives the handle back";
    EXPECT_EQ(local, 0);
}

// Blocks made and freed on several threads at once keep to themselves.
TEST(Handles, ThreadsMakeAndFreeBlocksSafely) {
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no lock is needed, and the vector is read only
    // after every thread has joined.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                // Thread t asks for sizes from t*100 up to t*100+96, for example 300 to 396 for
                // thread 3; thread 0 also includes size 0.
                size_t size = static_cast<size_t>(t * 100 + i % 97);
                HGLOBAL block = GlobalAlloc(GHND, size);
                auto *bytes = static_cast<unsigned char *>(GlobalLock(block));
                if (bytes == nullptr || GlobalSize(block) != size) {
                    ++failures[t];
                    continue;
                }
                // Each thread fills its block with its own number, so a block handed out twice
                // would have its bytes overwritten by two threads.
                std::memset(bytes, t, size);
                GlobalUnlock(block);
                if (GlobalFree(block) != nullptr)
                    ++failures[t];
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
