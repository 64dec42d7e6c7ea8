// Test helpers for the library: a picture of dark pixels drawn in code, the packed DIB that
// carries it, global blocks that free themselves, and one run of the five exports over a
// DIB that also checks the run left its input alone.
#ifndef TRIMORA_TESTS_DIB_TEST_SUPPORT_H
#define TRIMORA_TESTS_DIB_TEST_SUPPORT_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "trimora.h"

namespace dibtest {

constexpr size_t kRowsOffset = 48;

inline size_t Stride(int64_t width) {
    return static_cast<size_t>(((width + 31) >> 3) & ~3LL);
}

inline uint32_t ReadU32(const std::vector<uint8_t> &bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}
inline int32_t ReadI32(const std::vector<uint8_t> &bytes, size_t at) {
    return static_cast<int32_t>(ReadU32(bytes, at));
}
inline uint16_t ReadU16(const std::vector<uint8_t> &bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
inline void WriteU32(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void WriteU16(std::vector<uint8_t> &bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Pixels in the rows' memory order; true is dark.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dark; // width * height, row after row

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), dark(static_cast<size_t>(w) * h, 0) {}
    bool At(int x, int y) const { return dark[static_cast<size_t>(y) * width + x] != 0; }
    void Set(int x, int y, bool value) { dark[static_cast<size_t>(y) * width + x] = value; }

    // A picture whose pixel (x, y) is dark where `rule` says so.
    static Picture Drawn(int w, int h, const std::function<bool(int, int)> &rule) {
        Picture picture(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.Set(x, y, rule(x, y));
        return picture;
    }
};

// Sparse page content: about one pixel in eleven, so that no line of it is mostly dark.
inline bool SparseDot(int x, int y) {
    return (x * 7 + y * 13) % 11 == 0;
}

// The fields of a packed DIB that tests vary; the rest is a plain 1-bit header.
struct DibFields {
    int32_t width = 0;
    int32_t height = 0; // as written in biHeight; negative for top-down rows
    uint32_t clrUsed = 2;
    uint16_t bitCount = 1;
    std::array<uint8_t, 8> colours = {255, 255, 255, 0, 0, 0, 0, 0}; // white, black
};

// A packed DIB of `fields` whose rows are `rows` (stride * |height| bytes).
inline std::vector<uint8_t> MakeDibBytes(const DibFields &fields,
                                         const std::vector<uint8_t> &rows) {
    std::vector<uint8_t> bytes(kRowsOffset + rows.size());
    WriteU32(bytes, 0, 40);
    WriteU32(bytes, 4, static_cast<uint32_t>(fields.width));
    WriteU32(bytes, 8, static_cast<uint32_t>(fields.height));
    WriteU16(bytes, 12, 1);
    WriteU16(bytes, 14, fields.bitCount);
    WriteU32(bytes, 20, static_cast<uint32_t>(rows.size()));
    WriteU32(bytes, 32, fields.clrUsed);
    WriteU32(bytes, 36, fields.clrUsed);
    std::memcpy(bytes.data() + 40, fields.colours.data(), 8);
    if (!rows.empty())
        std::memcpy(bytes.data() + kRowsOffset, rows.data(), rows.size());
    return bytes;
}

// Rows carrying `picture` with a set bit for dark; fill bits set to `fill`.
inline std::vector<uint8_t> RowsOf(const Picture &picture, bool fill = false) {
    size_t stride = Stride(picture.width);
    std::vector<uint8_t> rows(stride * picture.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t *row = rows.data() + y * stride;
        for (size_t bit = 0; bit < stride * 8; ++bit) {
            bool set = bit < static_cast<size_t>(picture.width)
                           ? picture.At(static_cast<int>(bit), y)
                           : fill;
            if (set)
                row[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
    }
    return rows;
}

// A packed DIB with white at entry 0, so that its set bits are the picture's dark pixels.
inline std::vector<uint8_t> DibOf(const Picture &picture) {
    DibFields fields;
    fields.width = picture.width;
    fields.height = picture.height;
    return MakeDibBytes(fields, RowsOf(picture));
}

// The picture held by a DIB whose set bits are dark (every result of the library).
inline Picture PictureOf(const std::vector<uint8_t> &dib) {
    int width = ReadI32(dib, 4);
    int height = std::abs(ReadI32(dib, 8));
    size_t stride = Stride(width);
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Set(x, y, (dib[kRowsOffset + y * stride + x / 8] & (0x80 >> (x % 8))) != 0);
    return picture;
}

// A global block that frees itself (once) unless released.
class Block {
  public:
    explicit Block(const std::vector<uint8_t> &bytes, size_t size = SIZE_MAX) {
        size_t blockSize = size == SIZE_MAX ? bytes.size() : size;
        handle_ = GlobalAlloc(GHND, blockSize);
        auto *data = static_cast<uint8_t *>(GlobalLock(handle_));
        if (data != nullptr && blockSize > 0)
            std::memcpy(data, bytes.data(), std::min(blockSize, bytes.size()));
        GlobalUnlock(handle_);
    }
    ~Block() {
        if (handle_ != nullptr)
            GlobalFree(handle_);
    }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    HGLOBAL get() const { return handle_; }

  private:
    HGLOBAL handle_ = nullptr;
};

// The bytes of a block, as GlobalSize gives its size.
inline std::vector<uint8_t> Contents(HGLOBAL handle) {
    std::vector<uint8_t> bytes(GlobalSize(handle));
    const auto *data = static_cast<const uint8_t *>(GlobalLock(handle));
    if (data != nullptr && !bytes.empty())
        std::memcpy(bytes.data(), data, bytes.size());
    GlobalUnlock(handle);
    return bytes;
}

// True when the block is not locked: one lock of ours and one unlock leave it unlocked.
inline bool IsUnlocked(HGLOBAL handle) {
    if (GlobalLock(handle) == nullptr)
        return false;
    return GlobalUnlock(handle) == 0;
}

struct RunOutcome {
    int32_t code = 0;
    std::vector<uint8_t> result; // the result block's bytes; empty unless the run succeeded
};

// One use of the library in the documented order over a block holding `dib` (of
// `blockSize` bytes when given). Checks that the input block comes back unchanged and
// unlocked, and that a result exists exactly when the run succeeded.
inline RunOutcome RunLibrary(const std::vector<uint8_t> &dib, size_t blockSize = SIZE_MAX) {
    Block input(dib, blockSize);
    std::vector<uint8_t> before = Contents(input.get());
    RunOutcome outcome;
    TR_Context *context = TR_Init();
    EXPECT_NE(context, nullptr);
    outcome.code = TR_Run(context, input.get(), 0);
    HGLOBAL result = TR_GetRemoveBordersImage(context);
    EXPECT_EQ(result != nullptr, outcome.code == TR_OK);
    if (result != nullptr) {
        outcome.result = Contents(result);
        EXPECT_EQ(TR_DestroyRemoveBordersImage(result), nullptr);
    }
    TR_Done(context);
    EXPECT_EQ(Contents(input.get()), before) << "the input block was changed";
    EXPECT_TRUE(IsUnlocked(input.get())) << "the input block was left locked";
    return outcome;
}

// Text of a picture for failure messages: '#' dark, '.' light, one line per row.
inline std::string Draw(const Picture &picture) {
    std::string text;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            text += picture.At(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

} // namespace dibtest

#endif
