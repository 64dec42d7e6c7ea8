// Shares of the inputs for many machines; see shard.h.
#include "shard.h"

#include <algorithm>
#include <charconv>

namespace cli::pipeline {

bool ParseShard(const std::string &text, Shard &shard, std::string &error) {
    const size_t slash = text.find('/');
    auto number = [](const std::string &part, unsigned &value) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        return !part.empty() && ec == std::errc() && end == part.data() + part.size();
    };
    Shard parsed;
    if (slash == std::string::npos || !number(text.substr(0, slash), parsed.index) ||
        !number(text.substr(slash + 1), parsed.count) || parsed.count == 0 || parsed.index == 0 ||
        parsed.index > parsed.count) {
        error = "--shard needs K/N with 1 <= K <= N, not '" + text + "'";
        return false;
    }
    shard = parsed;
    return true;
}

std::vector<InputFile> SelectShard(std::vector<InputFile> files, const Shard &shard) {
    // Byte order of the paths, not the locale's: every machine must agree.
    std::sort(files.begin(), files.end(), [](const InputFile &a, const InputFile &b) {
        return a.path.string() < b.path.string();
    });
    std::vector<InputFile> share;
    for (size_t i = shard.index - 1; i < files.size(); i += shard.count)
        share.push_back(files[i]);
    return share;
}

} // namespace cli::pipeline
