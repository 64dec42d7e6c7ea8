// Checking an output's name before it is written; see output_target.h.
#include "output_target.h"

#include "file_placement.h"

namespace cli {

namespace fs = std::filesystem;

bool CheckOutputTarget(const fs::path &target, const fs::path &input, bool replace,
                       std::string &error) {
    std::error_code ec;
    if (std::string kind = imaging::NonRegularKind(target.string()); !kind.empty()) {
        error = "will not write " + target.string() + ": it is " + kind + ", not a regular file";
        return false;
    }
    if (fs::exists(target, ec)) {
        if (fs::equivalent(target, input, ec)) {
            error = "the output would replace the input: " + target.string();
            return false;
        }
        if (!replace) {
            error = "output exists: " + target.string() + " (use --overwrite)";
            return false;
        }
    }
    std::error_code created;
    const fs::path folder = target.parent_path().empty() ? "." : target.parent_path();
    fs::create_directories(folder, created);
    if (created) {
        error = "cannot make the folder " + folder.string() + ": " + created.message();
        return false;
    }
    return true;
}

} // namespace cli
