// TR_Run on an A4 page at 300 dpi with realistic dark borders, against a memcpy of the
// page's row bytes in the same program. The figure to watch is the ratio printed at the
// end: the whole run (read, working copy, peeling, result block) aims at no more than
// five copies of the page.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "trimora.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508;
constexpr size_t kStride = ((kWidth + 31) >> 3) & ~size_t{3};

void SetDark(std::vector<uint8_t> &rows, int x, int y) {
    rows[static_cast<size_t>(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Lines of word-like blobs inside uneven edge bands (deeper on the left and at the top,
// ragged at their inner edge), with some speckle; 1 is black under a white, black table.
std::vector<uint8_t> A4PageRows() {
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

std::vector<uint8_t> A4PageDib() {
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

void BM_TrRunA4(benchmark::State &state) {
    std::vector<uint8_t> bytes = A4PageDib();
    HGLOBAL dib = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(dib), bytes.data(), bytes.size());
    GlobalUnlock(dib);
    // One context per page, as the viewer uses the library.
    for (auto _ : state) {
        TR_Context *context = TR_Init();
        int32_t code = TR_Run(context, dib, 0);
        TR_DestroyRemoveBordersImage(TR_GetRemoveBordersImage(context));
        TR_Done(context);
        if (code != TR_OK) {
            state.SkipWithError("TR_Run failed");
            break;
        }
    }
    GlobalFree(dib);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStride * kHeight));
}
BENCHMARK(BM_TrRunA4)->Unit(benchmark::kMicrosecond);

void BM_MemcpyA4Rows(benchmark::State &state) {
    std::vector<uint8_t> from = A4PageRows(), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}
BENCHMARK(BM_MemcpyA4Rows)->Unit(benchmark::kMicrosecond);

// The console report, plus the time of each benchmark kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto run = reporter.times_.find("BM_TrRunA4");
    auto copy = reporter.times_.find("BM_MemcpyA4Rows");
    if (run != reporter.times_.end() && copy != reporter.times_.end() && copy->second > 0)
        std::printf("TR_Run / memcpy of the rows: %.2f (target: at most 5)\n",
                    run->second / copy->second);
    benchmark::Shutdown();
    return 0;
}
