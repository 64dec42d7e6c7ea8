// The viewer's whole border-removal step on an A4 page at 300 dpi (packed DIB from the
// image, the library's run with a context of its own, the image rebuilt from the result)
// against the library's run alone on the same page, in one program. The figure to watch
// is printed at the end: the step's own work over the run's time, which aims at no more
// than 3.
//
// Both are measured with a warm heap. Under glibc's defaults the command's pattern of
// megabyte blocks (image, DIB, working copy, result, new image) makes the allocator give
// the pages back to the system after every iteration and fault them in again on the
// next, which on a virtual machine costs far more than the copying itself and says more
// about the loop than about one use of the command; `--cold` keeps those defaults.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <benchmark/benchmark.h>

#include "a4_page.h"
#include "ratio_reporter.h"
#include "remove_borders_command.h"
#include "trimora.h"

namespace {

// The page as the viewer holds it: rows top-down, colour table white, black.
std::unique_ptr<CxImage> A4Image() {
    const std::vector<uint8_t> rows = benchpage::A4PageRows();
    auto image = std::make_unique<CxImage>();
    if (image->Create(benchpage::kWidth, benchpage::kHeight, 1, 0) == nullptr)
        return image;
    image->SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    image->SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    for (int y = 0; y < benchpage::kHeight; ++y)
        std::memcpy(image->GetRow(static_cast<uint32_t>(y)),
                    rows.data() + static_cast<size_t>(y) * benchpage::kStride, benchpage::kStride);
    image->SetXDPI(300);
    image->SetYDPI(300);
    return image;
}

void BM_RemoveBordersCommand(benchmark::State &state) {
    const std::unique_ptr<CxImage> page = A4Image();
    for (auto _ : state) {
        RemoveBordersOutcome outcome = RemoveBorders(*page);
        if (outcome.failure != RemoveBordersFailure::None) {
            state.SkipWithError("the command produced nothing");
            break;
        }
        benchmark::DoNotOptimize(outcome.image.get());
    }
}
BENCHMARK(BM_RemoveBordersCommand)->Unit(benchmark::kMillisecond);

// TR_Init, TR_Run, freeing the result, TR_Done: what the library itself costs.
void BM_TrRunAlone(benchmark::State &state) {
    const std::unique_ptr<CxImage> page = A4Image();
    HGLOBAL dib = page->CopyToHandle();
    for (auto _ : state) {
        if (!benchpage::RunLibraryOnce(dib)) {
            state.SkipWithError("TR_Run failed");
            break;
        }
    }
    GlobalFree(dib);
}
BENCHMARK(BM_TrRunAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    bool cold = false;
    for (int i = 1; i < argc; ++i)
        cold = cold || std::string_view(argv[i]) == "--cold";
    if (!cold) {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
    argc = static_cast<int>(
        std::remove_if(argv + 1, argv + argc,
                       [](const char *a) { return std::string_view(a) == "--cold"; }) -
        argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchpage::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto command = reporter.times_.find("BM_RemoveBordersCommand");
    auto run = reporter.times_.find("BM_TrRunAlone");
    if (command != reporter.times_.end() && run != reporter.times_.end() && run->second > 0)
        std::printf("command's own work / TR_Run: %.2f (target: at most 3); "
                    "whole command / TR_Run: %.2f\n",
                    (command->second - run->second) / run->second, command->second / run->second);
    benchmark::Shutdown();
    return 0;
}
