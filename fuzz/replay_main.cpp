// Runs a fuzz target over files and folders given on the command line (folders are walked
// recursively), once per file, the way libFuzzer replays a corpus, and within the same
// budget: "-rss_limit_mb=N" and "-timeout=N" (seconds of processor time per input) as in
// libFuzzer. Lets the corpora run as ordinary tests under the sanitizers of any compiler.
// A folder that does not exist is reported and skipped, so that a checkout without the
// third-party suites still runs the committed seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "replay_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// False when the file cannot be read or its run broke the memory limit.
bool RunFile(const std::filesystem::path &path, replay::Budget &budget) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    budget.Begin(path.string());
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return budget.End();
}

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path &root) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    replay::BudgetLimits limits;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (replay::ParseBudgetFlag(argv[i], limits))
            continue;
        fs::path root(argv[i]);
        std::error_code ec;
        if (fs::is_regular_file(root, ec)) {
            inputs.push_back(root);
        } else if (fs::is_directory(root, ec)) {
            const auto files = FilesUnder(root);
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            std::fprintf(stderr, "skipping %s: not found\n", argv[i]);
        }
    }

    replay::Budget budget(limits);
    size_t runs = 0;
    bool ok = true;
    for (const auto &file : inputs) {
        ++runs;
        ok = RunFile(file, budget) && ok;
        if (!ok)
            break; // the peak stays broken: later inputs would be blamed for this one
    }
    std::printf("replayed %zu inputs; peak memory %llu MB; slowest %.2f s: %s\n", runs,
                static_cast<unsigned long long>(replay::Budget::PeakMegabytes()),
                budget.SlowestSeconds(), budget.SlowestInput().c_str());
    return ok ? 0 : 1;
}
