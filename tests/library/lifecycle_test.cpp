// Result codes, the states of a context, and who owns which block: the context keeps only
// its image record, results belong to the caller from the moment a run succeeds.
#include <climits>

#include <gtest/gtest.h>

#include "dib_test_support.h"

namespace {

using dibtest::Block;
using dibtest::Contents;
using dibtest::Picture;

std::vector<uint8_t> BandedPage(int band) {
    return dibtest::DibOf(Picture::Drawn(
        64, 48, [band](int x, int y) { return x < band || (x % 3 == 0 && y % 2 == 0); }));
}

std::vector<uint8_t> RefusedDib() {
    std::vector<uint8_t> dib = BandedPage(20);
    dibtest::WriteU32(dib, 32, 256);
    return dib;
}

class Context : public testing::Test {
  protected:
    void TearDown() override { TR_Done(context_); }
    TR_Context *context_ = TR_Init();
};

TEST(NullContext, EveryExportAcceptsIt) {
    Block dib(BandedPage(20));
    std::vector<uint8_t> before = Contents(dib.get());
    EXPECT_EQ(TR_Run(nullptr, dib.get(), 0), TR_NULL_CONTEXT);
    EXPECT_EQ(TR_GetRemoveBordersImage(nullptr), nullptr);
    TR_Done(nullptr);
    EXPECT_EQ(Contents(dib.get()), before);
    EXPECT_TRUE(dibtest::IsUnlocked(dib.get()));
}

TEST(Destroy, NullFreesNothing) {
    EXPECT_EQ(TR_DestroyRemoveBordersImage(nullptr), nullptr);
}

// It serves for any packed DIB block, and gives the handle back when the block cannot be
// freed (here: freed already).
TEST(Destroy, FreesAnyBlockOnce) {
    HGLOBAL block = GlobalAlloc(GHND, 48);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(block), nullptr);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(block), block);
}

TEST_F(Context, HoldsNoResultBeforeARun) {
    ASSERT_NE(context_, nullptr);
    EXPECT_EQ(TR_GetRemoveBordersImage(context_), nullptr);
}

TEST_F(Context, GivesTheSameResultHandleEveryTime) {
    Block dib(BandedPage(20));
    ASSERT_EQ(TR_Run(context_, dib.get(), 0), TR_OK);
    HGLOBAL result = TR_GetRemoveBordersImage(context_);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(TR_GetRemoveBordersImage(context_), result);
    EXPECT_EQ(GlobalSize(result), 48u + 8 * 48);
    EXPECT_TRUE(dibtest::IsUnlocked(result));
    EXPECT_EQ(TR_DestroyRemoveBordersImage(result), nullptr);
}

// The third argument plays no part.
TEST_F(Context, IgnoresTheThirdArgument) {
    Block dib(BandedPage(25));
    std::vector<uint8_t> first;
    for (int32_t ignored : {0, 1, -1, INT32_MIN, INT32_MAX}) {
        ASSERT_EQ(TR_Run(context_, dib.get(), ignored), TR_OK);
        HGLOBAL result = TR_GetRemoveBordersImage(context_);
        if (first.empty())
            first = Contents(result);
        EXPECT_EQ(Contents(result), first) << ignored;
        TR_DestroyRemoveBordersImage(result);
    }
}

struct BadHandleCase {
    const char *name;
    HGLOBAL handle;
};

// A block that cannot be locked is refused and the context stays empty.
TEST_F(Context, RefusesHandlesThatCannotBeLocked) {
    int notABlock = 0;
    HGLOBAL freed = GlobalAlloc(GHND, 200);
    GlobalFree(freed);
    for (BadHandleCase c : {BadHandleCase{"null", nullptr},
                            BadHandleCase{"foreign", reinterpret_cast<HGLOBAL>(&notABlock)},
                            BadHandleCase{"freed", freed}}) {
        EXPECT_EQ(TR_Run(context_, c.handle, 0), TR_REFUSED) << c.name;
        EXPECT_EQ(TR_GetRemoveBordersImage(context_), nullptr) << c.name;
    }
}

// A failed run leaves the context empty, but a result handed out before stays the
// caller's, intact.
TEST_F(Context, FailedRunKeepsTheEarlierResultAlive) {
    Block good(BandedPage(20));
    Block bad(RefusedDib());
    ASSERT_EQ(TR_Run(context_, good.get(), 0), TR_OK);
    HGLOBAL first = TR_GetRemoveBordersImage(context_);
    std::vector<uint8_t> firstBytes = Contents(first);

    EXPECT_EQ(TR_Run(context_, bad.get(), 0), TR_REFUSED);
    EXPECT_EQ(TR_GetRemoveBordersImage(context_), nullptr);
    EXPECT_EQ(Contents(first), firstBytes);

    // The context is still usable after the failure.
    EXPECT_EQ(TR_Run(context_, good.get(), 0), TR_OK);
    HGLOBAL again = TR_GetRemoveBordersImage(context_);
    EXPECT_EQ(Contents(again), firstBytes);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(again), nullptr);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(first), nullptr);
}

TEST_F(Context, SecondRunGivesANewBlockAndLeavesTheFirst) {
    Block narrow(BandedPage(20));
    Block wide(BandedPage(40));
    ASSERT_EQ(TR_Run(context_, narrow.get(), 0), TR_OK);
    HGLOBAL first = TR_GetRemoveBordersImage(context_);
    std::vector<uint8_t> firstBytes = Contents(first);
    ASSERT_EQ(TR_Run(context_, wide.get(), 0), TR_OK);
    HGLOBAL second = TR_GetRemoveBordersImage(context_);
    EXPECT_NE(second, first);
    EXPECT_EQ(Contents(first), firstBytes);
    EXPECT_NE(Contents(second), firstBytes);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(first), nullptr);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(second), nullptr);
}

// Runs on two contexts, interleaved, do not see each other.
TEST(Contexts, InterleavedRunsStayApart) {
    std::vector<uint8_t> pageA = BandedPage(20), pageB = BandedPage(40);
    std::vector<uint8_t> alone[2] = {dibtest::RunLibrary(pageA).result,
                                     dibtest::RunLibrary(pageB).result};
    ASSERT_NE(alone[0], alone[1]);

    Block a(pageA), b(pageB), refused(RefusedDib());
    TR_Context *contexts[2] = {TR_Init(), TR_Init()};
    ASSERT_EQ(TR_Run(contexts[0], a.get(), 0), TR_OK);
    ASSERT_EQ(TR_Run(contexts[1], b.get(), 0), TR_OK);
    HGLOBAL results[2] = {TR_GetRemoveBordersImage(contexts[0]),
                          TR_GetRemoveBordersImage(contexts[1])};
    EXPECT_EQ(Contents(results[0]), alone[0]);
    EXPECT_EQ(Contents(results[1]), alone[1]);

    // A failure on one leaves the other holding its result.
    EXPECT_EQ(TR_Run(contexts[0], refused.get(), 0), TR_REFUSED);
    EXPECT_EQ(TR_GetRemoveBordersImage(contexts[0]), nullptr);
    EXPECT_EQ(TR_GetRemoveBordersImage(contexts[1]), results[1]);

    // Swap the pages over.
    ASSERT_EQ(TR_Run(contexts[1], a.get(), 0), TR_OK);
    ASSERT_EQ(TR_Run(contexts[0], b.get(), 0), TR_OK);
    HGLOBAL swapped[2] = {TR_GetRemoveBordersImage(contexts[0]),
                          TR_GetRemoveBordersImage(contexts[1])};
    EXPECT_EQ(Contents(swapped[0]), alone[1]);
    EXPECT_EQ(Contents(swapped[1]), alone[0]);

    TR_Done(contexts[0]);
    TR_Done(contexts[1]);
    for (HGLOBAL result : {results[0], results[1], swapped[0], swapped[1]})
        EXPECT_EQ(TR_DestroyRemoveBordersImage(result), nullptr);
}

// The result does not depend on the context: it may be freed before or after TR_Done,
// and is freed exactly once either way.
TEST(Ownership, ResultOutlivesItsContext) {
    Block dib(BandedPage(20));
    TR_Context *context = TR_Init();
    ASSERT_EQ(TR_Run(context, dib.get(), 0), TR_OK);
    HGLOBAL result = TR_GetRemoveBordersImage(context);
    std::vector<uint8_t> bytes = Contents(result);
    TR_Done(context);
    EXPECT_EQ(Contents(result), bytes);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(result), nullptr);
    EXPECT_EQ(GlobalSize(result), 0u) << "the block is gone";
}

TEST(Ownership, ResultFreedBeforeTheContext) {
    Block dib(BandedPage(20));
    TR_Context *context = TR_Init();
    ASSERT_EQ(TR_Run(context, dib.get(), 0), TR_OK);
    HGLOBAL result = TR_GetRemoveBordersImage(context);
    EXPECT_EQ(TR_DestroyRemoveBordersImage(result), nullptr);
    TR_Done(context);
    EXPECT_EQ(GlobalSize(dib.get()), 48u + 8 * 48) << "the input block is the caller's";
}

} // namespace
