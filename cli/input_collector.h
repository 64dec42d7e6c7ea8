// Turns the inputs named on the command line (files, folders, '-' for a list on standard
// input) into the list of image files to clean, in a stable order.
#ifndef TRIMORA_CLI_INPUT_COLLECTOR_H
#define TRIMORA_CLI_INPUT_COLLECTOR_H

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace cli {

struct InputFile {
    std::filesystem::path path;     // as found (for messages)
    std::filesystem::path relative; // where its output goes below an output folder
};

struct CollectSettings {
    std::string glob;                    // file-name pattern for folders; empty: known types
    std::filesystem::path excludeFolder; // an output folder inside an input folder
    bool skipOwnOutputs = false;         // skip NAME.clean.EXT files found in folders
};

// Gives the files to clean. Named files are taken whatever their extension; files in
// folders are filtered by the glob (or, without one, by known image extensions), folders
// are walked recursively in name order. Problems (a missing path, an unreadable folder)
// are added to `errors` with the path; the rest goes on. Duplicates are dropped.
std::vector<InputFile> CollectInputs(const std::vector<std::string> &inputs,
                                     const CollectSettings &settings, std::istream &listInput,
                                     std::vector<std::string> &errors);

// True for extensions the imaging layer reads (case-insensitive).
bool HasKnownImageExtension(const std::filesystem::path &path);

} // namespace cli

#endif
