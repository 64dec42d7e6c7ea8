// Fuzz target for the border-removal library's five exports: arbitrary bytes become one
// packed-DIB block exactly as long as the input, so AddressSanitizer sees any read past
// its end. A run that succeeds must give back a sane result: same size and orientation,
// white at colour 0 and black at colour 1, black only where the input was dark (clearing
// only whitens), the input untouched, and running the library on its own result again
// must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "globalmem.h"
#include "trimora.h"

namespace {

constexpr size_t kHeaderSize = 40;
constexpr size_t kRows = 48; // header and two colour-table entries

uint32_t Read32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

HGLOBAL BlockWith(const uint8_t *data, size_t size) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    Check(block != nullptr);
    if (size > 0) {
        void *bytes = GlobalLock(block);
        std::memcpy(bytes, data, size);
        GlobalUnlock(block);
    }
    return block;
}

std::vector<uint8_t> BytesOf(HGLOBAL block) {
    const size_t size = GlobalSize(block);
    std::vector<uint8_t> bytes(size);
    if (size > 0) {
        const void *p = GlobalLock(block);
        Check(p != nullptr);
        std::memcpy(bytes.data(), p, size);
        GlobalUnlock(block);
    }
    return bytes;
}

// One run of the library on `block`; the result block, or null when the run failed (in
// which case the library must not offer one either).
HGLOBAL RunOnce(HGLOBAL block) {
    TR_Context *context = TR_Init();
    Check(context != nullptr);
    const int32_t code = TR_Run(context, block, 0);
    HGLOBAL result = TR_GetRemoveBordersImage(context);
    Check(code == TR_OK || code == TR_REFUSED || code == TR_OUT_OF_MEMORY);
    Check((code == TR_OK) == (result != nullptr));
    Check(TR_GetRemoveBordersImage(context) == result); // same handle, not a new block
    TR_Done(context);
    return result;
}

bool PixelIsSet(const uint8_t *row, uint64_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// The result of a successful run held against its input.
void CheckResult(const std::vector<uint8_t> &input, const std::vector<uint8_t> &result) {
    Check(result.size() >= kRows);
    Check(Read32(result.data()) == kHeaderSize);
    Check(result[14] == 1 && result[15] == 0); // one bit per pixel
    Check(Read32(result.data() + 32) == 2);
    const uint8_t white[4] = {255, 255, 255, 0};
    const uint8_t black[4] = {0, 0, 0, 0};
    Check(std::memcmp(result.data() + 40, white, 4) == 0);
    Check(std::memcmp(result.data() + 44, black, 4) == 0);

    const auto width = static_cast<int32_t>(Read32(input.data() + 4));
    const auto height = static_cast<int32_t>(Read32(input.data() + 8));
    const uint64_t w = width < 0 ? -static_cast<int64_t>(width) : width;
    const uint64_t h = height < 0 ? -static_cast<int64_t>(height) : height;
    // The library takes a negative width for its magnitude, and that is what the result
    // states; the height keeps its sign, so a top-down page comes back the right way up.
    Check(Read32(result.data() + 4) == w);
    Check(Read32(result.data() + 8) == Read32(input.data() + 8));
    const uint64_t stride = ((w + 31) / 32) * 4;
    Check(result.size() == kRows + stride * h);
    // A page without columns may still claim a billion rows; it has no pixels to check.
    if (w == 0)
        return;
    // The library reads "0 is black" from colour 0 being pure black.
    const bool zeroIsBlack = input[40] == 0 && input[41] == 0 && input[42] == 0;
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t *in = input.data() + kRows + y * stride;
        const uint8_t *out = result.data() + kRows + y * stride;
        for (uint64_t x = 0; x < w; ++x) {
            const bool darkIn = PixelIsSet(in, x) != zeroIsBlack;
            Check(!PixelIsSet(out, x) || darkIn);
        }
    }
}

// The pixels (not the fill bits) of two results of the same size are equal.
void CheckSamePixels(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    Check(a.size() == b.size());
    const auto width = static_cast<int32_t>(Read32(a.data() + 4));
    const uint64_t w = width < 0 ? -static_cast<int64_t>(width) : width;
    const uint64_t stride = ((w + 31) / 32) * 4;
    if (stride == 0)
        return;
    for (size_t row = kRows; row + stride <= a.size(); row += stride)
        for (uint64_t x = 0; x < w; ++x)
            Check(PixelIsSet(a.data() + row, x) == PixelIsSet(b.data() + row, x));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    HGLOBAL block = BlockWith(data, size);
    HGLOBAL result = RunOnce(block);
    Check(BytesOf(block) == std::vector<uint8_t>(data, data + size)); // input never changed
    if (result != nullptr) {
        const std::vector<uint8_t> input(data, data + size);
        const std::vector<uint8_t> first = BytesOf(result);
        CheckResult(input, first);
        // The result read back in again has nothing more to clear.
        HGLOBAL again = RunOnce(result);
        Check(again != nullptr);
        CheckSamePixels(first, BytesOf(again));
        Check(TR_DestroyRemoveBordersImage(again) == nullptr);
        Check(TR_DestroyRemoveBordersImage(result) == nullptr);
    }
    Check(GlobalFree(block) == nullptr);
    // Null context and null block are accepted without harm.
    Check(TR_Run(nullptr, nullptr, 0) == TR_NULL_CONTEXT);
    return 0;
}
