// The benchmarks' A4 page: 2480 × 3508 pixels (300 dpi), 1 bit, with uneven dark bands
// along its edges, lines of word-like blobs and some speckle; as packed rows and as a
// packed DIB the library takes.
#ifndef TRIMORA_BENCH_A4_PAGE_H
#define TRIMORA_BENCH_A4_PAGE_H

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "trimora.h"

namespace benchpage {

constexpr int kWidth = 2480, kHeight = 3508;
constexpr size_t kStride = ((kWidth + 31) >> 3) & ~size_t{3};

inline void SetDark(std::vector<uint8_t> &rows, int x, int y) {
    rows[static_cast<size_t>(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Lines of word-like blobs inside uneven edge bands (deeper on the left and at the top,
// ragged at their inner edge), with some speckle; 1 is black under a white, black table.
inline std::vector<uint8_t> A4PageRows() {
    std::mt19937 random(7);
    std::vector<uint8_t> rows(kStride * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        int left = 90 + static_cast<int>(40 * y / kHeight) + static_cast<int>(random() % 12);
        int right = 30 + static_cast<int>(random() % 10);
        bool topBand = y < 120 + static_cast<int>(random() % 8);
        bool bottomBand = y >= kHeight - 45 - static_cast<int>(random() % 6);
        for (int x = 0; x < kWidth; ++x)
            if (topBand || bottomBand || x < left || x >= kWidth - right || random() % 2000 == 0)
                SetDark(rows, x, y);
    }
    for (int line = 300; line + 40 < kHeight - 300; line += 70)
        for (int x = 300; x < kWidth - 300;) {
            int word = 40 + static_cast<int>(random() % 160);
            for (int y = line; y < line + 36; ++y)
                for (int i = x; i < x + word && i < kWidth - 300; ++i)
                    if (random() % 3 != 0)
                        SetDark(rows, i, y);
            x += word + 25;
        }
    return rows;
}

inline std::vector<uint8_t> A4PageDib() {
    std::vector<uint8_t> rows = A4PageRows();
    std::vector<uint8_t> dib(48 + rows.size(), 0);
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, kWidth);
    put32(8, kHeight);
    dib[12] = 1;
    dib[14] = 1;
    put32(20, static_cast<uint32_t>(rows.size()));
    put32(32, 2);
    put32(36, 2);
    dib[40] = dib[41] = dib[42] = 255; // white, black
    std::memcpy(dib.data() + 48, rows.data(), rows.size());
    return dib;
}

// One use of the library as the viewer makes it: a context of its own, the run, the result
// freed, the context freed. False when the run did not succeed.
inline bool RunLibraryOnce(HGLOBAL dib) {
    TR_Context *context = TR_Init();
    const int32_t code = TR_Run(context, dib, 0);
    TR_DestroyRemoveBordersImage(TR_GetRemoveBordersImage(context));
    TR_Done(context);
    return code == TR_OK;
}

} // namespace benchpage

#endif
