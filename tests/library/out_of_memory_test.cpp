// Runs that run out of memory, and an account of every global block: this program puts
// its own GlobalAlloc and GlobalFree in front of the platform's (the dynamic linker binds
// the library's calls to the program's definitions first), so it can count blocks and
// refuse an allocation. Heap exhaustion for the record and the working copy is produced
// with an address-space limit in a child process.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "dib_test_support.h"

namespace {

int g_allocations = 0;
int g_frees = 0;
bool g_refuseAllocations = false;

template <typename Function> Function Platform(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Visible, although the build hides symbols by default: the library must find these.
#define INTERPOSED extern "C" __attribute__((visibility("default")))

INTERPOSED HGLOBAL GlobalAlloc(unsigned flags, size_t bytes) {
    static auto platform = Platform<HGLOBAL (*)(unsigned, size_t)>("GlobalAlloc");
    if (g_refuseAllocations)
        return nullptr;
    HGLOBAL block = platform(flags, bytes);
    g_allocations += block != nullptr;
    return block;
}

INTERPOSED HGLOBAL GlobalFree(HGLOBAL block) {
    static auto platform = Platform<HGLOBAL (*)(HGLOBAL)>("GlobalFree");
    HGLOBAL left = platform(block);
    g_frees += block != nullptr && left == nullptr;
    return left;
}

namespace {

using dibtest::Block;

std::vector<uint8_t> Page() {
    return dibtest::DibOf(dibtest::Picture::Drawn(
        80, 60, [](int x, int y) { return y < 20 || dibtest::SparseDot(x, y); }));
}

int LiveBlocks() {
    return g_allocations - g_frees;
}

TEST(ResultBlock, NoMemoryGivesOneAndKeepsTheRecordUntilDone) {
    Block dib(Page());
    std::vector<uint8_t> before = dibtest::Contents(dib.get());
    TR_Context *context = TR_Init();
    int live = LiveBlocks();

    g_refuseAllocations = true;
    int32_t code = TR_Run(context, dib.get(), 0);
    g_refuseAllocations = false;
    EXPECT_EQ(code, TR_OUT_OF_MEMORY);
    EXPECT_EQ(TR_GetRemoveBordersImage(context), nullptr);
    EXPECT_EQ(LiveBlocks(), live) << "no result block may remain";
    EXPECT_EQ(dibtest::Contents(dib.get()), before);
    EXPECT_TRUE(dibtest::IsUnlocked(dib.get()));

    // The context recovers; the record of the failed run goes with the next run (the
    // leak checker of the sanitizer build watches that).
    ASSERT_EQ(TR_Run(context, dib.get(), 0), TR_OK);
    EXPECT_EQ(LiveBlocks(), live + 1);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(TR_GetRemoveBordersImage(context)), nullptr);
    g_refuseAllocations = true;
    EXPECT_EQ(TR_Run(context, dib.get(), 0), TR_OUT_OF_MEMORY);
    g_refuseAllocations = false;
    TR_Done(context);
    EXPECT_EQ(LiveBlocks(), live);
}

// Over a mixed series of runs, the library makes one block per successful run and none
// otherwise, and frees none of its own accord: each result is freed once, by the caller.
TEST(Blocks, EveryResultIsTheCallersToFreeOnce) {
    Block good(Page());
    std::vector<uint8_t> refusedBytes = Page();
    dibtest::WriteU32(refusedBytes, 32, 0);
    Block refused(refusedBytes);
    int live = LiveBlocks();
    int frees = g_frees;

    TR_Context *context = TR_Init();
    std::vector<HGLOBAL> results;
    for (HGLOBAL input : {good.get(), refused.get(), good.get(), good.get(), refused.get()}) {
        if (TR_Run(context, input, 0) == TR_OK)
            results.push_back(TR_GetRemoveBordersImage(context));
    }
    TR_Done(context);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(LiveBlocks(), live + 3);
    EXPECT_EQ(g_frees, frees) << "the library freed a block";
    for (HGLOBAL result : results)
        EXPECT_EQ(TR_DestroyRemoveBordersImage(result), nullptr);
    EXPECT_EQ(LiveBlocks(), live);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Bytes of address space the process uses now.
size_t AddressSpaceInUse() {
    FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs the library in this (child) process over a 64 MiB page with only `headroom` more
// bytes of address space allowed, and ends the process with the result code.
[[noreturn]] void RunWithHeadroom(size_t headroom) {
    constexpr int32_t kWidth = 65536, kHeight = 8192; // stride 8192: 64 MiB of rows
    HGLOBAL dib = GlobalAlloc(GHND, 48 + size_t{8192} * kHeight);
    auto *bytes = static_cast<uint8_t *>(GlobalLock(dib));
    if (bytes == nullptr)
        _exit(100);
    bytes[0] = 40;
    std::memcpy(bytes + 4, &kWidth, 4);
    std::memcpy(bytes + 8, &kHeight, 4);
    bytes[32] = 2;
    GlobalUnlock(dib);
    TR_Context *context = TR_Init();
    rlimit limit{AddressSpaceInUse() + headroom, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(101);
    _exit(static_cast<int>(TR_Run(context, dib, 0)));
}

// No memory for the record's rows: the DIB is refused. No memory for the working copy:
// out of memory. (Both codes are the library's; the limit leaves room for the rows
// alone in the second case.)
TEST(Heap, NoMemoryForRecordOrWorkingCopy) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "an address-space limit cannot work beside AddressSanitizer's shadow";
    testing::FLAGS_gtest_death_test_style = "fast";
    constexpr size_t kMiB = size_t{1} << 20;
    EXPECT_EXIT(RunWithHeadroom(16 * kMiB), testing::ExitedWithCode(TR_REFUSED), "");
    EXPECT_EXIT(RunWithHeadroom(96 * kMiB), testing::ExitedWithCode(TR_OUT_OF_MEMORY), "");
}

} // namespace
