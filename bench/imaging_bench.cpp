// Speed of the image object's page-sized operations, each next to a memcpy of the same
// bytes in the same run so that the ratio, not the machine, is what counts:
//  - reduction of a 24-bit A4 page at 300 dpi to 1 bit (target: at most 4 x the memcpy of
//    the 24-bit pixels);
//  - a 1-bit A4 page to a packed DIB and back (target: each at most 2 x the memcpy of the
//    1-bit pixels).
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "globalmem.h"
#include "ximage.h"

namespace {

constexpr uint32_t kA4Width = 2480; // 210 mm at 300 dpi
constexpr uint32_t kA4Height = 3508;

// A page of scan-like content: mostly paper-white with noise, some dark strokes, and
// colours on both sides of the black/white boundary, so the rule is exercised everywhere.
void FillPage(CxImage &page) {
    uint32_t state = 2463534242u;
    for (uint32_t y = 0; y < page.GetHeight(); ++y) {
        uint8_t *row = page.GetRow(y);
        for (size_t i = 0; i < page.GetEffWidth(); ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            row[i] = static_cast<uint8_t>(state);
        }
    }
}

const CxImage &ColourPage() {
    static CxImage page;
    if (!page.IsValid()) {
        page.Create(kA4Width, kA4Height, 24, CXIMAGE_FORMAT_TIF);
        FillPage(page);
        page.SetXDPI(300);
        page.SetYDPI(300);
    }
    return page;
}

const CxImage &BitonalPage() {
    static CxImage page;
    if (!page.IsValid()) {
        page.Create(kA4Width, kA4Height, 1, CXIMAGE_FORMAT_TIF);
        FillPage(page);
        page.SetXDPI(300);
        page.SetYDPI(300);
    }
    return page;
}

void MemcpyOf(benchmark::State &state, const CxImage &page) {
    const size_t bytes = page.GetSizeOfPixels();
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), page.GetRow(0), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Memcpy24BitPage(benchmark::State &state) {
    MemcpyOf(state, ColourPage());
}
BENCHMARK(BM_Memcpy24BitPage)->Unit(benchmark::kMillisecond);

void BM_DecreaseBpp24To1(benchmark::State &state) {
    const CxImage &source = ColourPage();
    for (auto _ : state) {
        state.PauseTiming();
        CxImage copy;
        copy.Copy(source, true, true, true);
        state.ResumeTiming();
        copy.DecreaseBpp(1, false, nullptr, 0);
        benchmark::DoNotOptimize(copy.GetRow(0));
        state.PauseTiming();
        copy.Clear(); // the freeing of the full-depth copy is not the reduction's cost
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.GetSizeOfPixels()));
}
BENCHMARK(BM_DecreaseBpp24To1)->Unit(benchmark::kMillisecond);

void BM_Memcpy1BitPage(benchmark::State &state) {
    MemcpyOf(state, BitonalPage());
}
BENCHMARK(BM_Memcpy1BitPage)->Unit(benchmark::kMicrosecond);

void BM_CopyToHandle1BitPage(benchmark::State &state) {
    const CxImage &page = BitonalPage();
    for (auto _ : state) {
        HGLOBAL dib = page.CopyToHandle();
        benchmark::DoNotOptimize(dib);
        GlobalFree(dib);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.GetSizeOfPixels()));
}
BENCHMARK(BM_CopyToHandle1BitPage)->Unit(benchmark::kMicrosecond);

void BM_CreateFromHandle1BitPage(benchmark::State &state) {
    const CxImage &page = BitonalPage();
    HGLOBAL dib = page.CopyToHandle();
    CxImage image;
    for (auto _ : state) {
        image.CreateFromHANDLE(dib);
        benchmark::DoNotOptimize(image.GetRow(0));
    }
    GlobalFree(dib);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.GetSizeOfPixels()));
}
BENCHMARK(BM_CreateFromHandle1BitPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
