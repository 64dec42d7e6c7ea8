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
    // Set when another input of the run would take the same output name: the output
    // name then keeps this input's extension (page.jpg -> page.jpg.clean.tif).
    bool keepExtension = false;
};

// An input named on the command line (or on standard input) that gave no file to clean:
// missing, unreadable, not a regular file, or a folder without images.
struct InputProblem {
    std::string input;
    std::string message;
};

struct CollectSettings {
    std::string glob; // file-name pattern for folders; empty: known types
    // Folders the run writes into (the output folder, the folder of --show-removed
    // pictures): where they lie inside an input folder, they are not walked, so that
    // running the same command again does not take its own results for inputs.
    std::vector<std::filesystem::path> excludeFolders;
    bool skipOwnOutputs = false; // skip NAME.clean.EXT files found in folders
};

// Gives the files to clean. Named files are taken whatever their extension; files in
// folders are filtered by the glob (or, without one, by known image extensions), folders
// are walked recursively in name order. Problems (a missing path, an unreadable folder, a
// folder without images, a FIFO or device, which is never opened) are added to
// `problems`; the rest goes on. Duplicates are dropped.
std::vector<InputFile> CollectInputs(const std::vector<std::string> &inputs,
                                     const CollectSettings &settings, std::istream &listInput,
                                     std::vector<InputProblem> &problems);

// True for extensions the imaging layer reads (case-insensitive).
bool HasKnownImageExtension(const std::filesystem::path &path);

} // namespace cli

#endif
