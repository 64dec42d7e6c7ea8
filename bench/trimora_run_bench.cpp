// TR_Run on an A4 page at 300 dpi with realistic dark borders, against a memcpy of the
// page's row bytes in the same program. The figure to watch is the ratio printed at the
// end: the whole run (read, working copy, peeling, result block) aims at no more than
// five copies of the page.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "a4_page.h"
#include "ratio_reporter.h"
#include "trimora.h"

namespace {

using benchpage::A4PageDib;
using benchpage::A4PageRows;
using benchpage::kHeight;
using benchpage::kStride;

void BM_TrRunA4(benchmark::State &state) {
    std::vector<uint8_t> bytes = A4PageDib();
    HGLOBAL dib = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(dib), bytes.data(), bytes.size());
    GlobalUnlock(dib);
    // One context per page, as the viewer uses the library.
    for (auto _ : state) {
        if (!benchpage::RunLibraryOnce(dib)) {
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

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchpage::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto run = reporter.times_.find("BM_TrRunA4");
    auto copy = reporter.times_.find("BM_MemcpyA4Rows");
    if (run != reporter.times_.end() && copy != reporter.times_.end() && copy->second > 0)
        std::printf("TR_Run / memcpy of the rows: %.2f (target: at most 5)\n",
                    run->second / copy->second);
    benchmark::Shutdown();
    return 0;
}
