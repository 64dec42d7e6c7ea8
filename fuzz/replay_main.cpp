// Runs a fuzz target over files and folders given on the command line (folders are walked
// recursively), once per file, the way libFuzzer replays a corpus. Lets the corpora run as
// ordinary tests under the sanitizers of any compiler. A folder that does not exist is
// reported and skipped, so that a checkout without the third-party suites still runs the
// committed seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool RunFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    size_t runs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        fs::path root(argv[i]);
        std::error_code ec;
        if (fs::is_regular_file(root, ec)) {
            ok = RunFile(root) && ok;
            ++runs;
            continue;
        }
        if (!fs::is_directory(root, ec)) {
            std::fprintf(stderr, "skipping %s: not found\n", argv[i]);
            continue;
        }
        std::vector<fs::path> files;
        for (const auto &entry : fs::recursive_directory_iterator(root, ec))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto &file : files) {
            ok = RunFile(file) && ok;
            ++runs;
        }
    }
    std::printf("replayed %zu inputs\n", runs);
    return ok ? 0 : 1;
}
