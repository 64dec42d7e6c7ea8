// A stand-in fuzz target that breaks the replay budget on purpose, to show that the
// replay driver fails such an input: "spin" burns processor time without end, "grow"
// takes 384 MB of memory in steps, anything else returns at once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto is = [&](const char *word) {
        return size >= std::strlen(word) && std::memcmp(data, word, std::strlen(word)) == 0;
    };
    if (is("spin")) {
        volatile uint64_t counter = 0;
        for (;;)
            counter = counter + 1;
    }
    if (is("grow")) {
        constexpr size_t kStep = size_t{16} << 20;
        static std::vector<std::unique_ptr<uint8_t[]>> held;
        for (int i = 0; i < 24; ++i) {
            held.emplace_back(new uint8_t[kStep]);
            std::memset(held.back().get(), 1, kStep);
        }
    }
    return 0;
}
