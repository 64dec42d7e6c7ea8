// Turns the inputs named on the command line (files, folders, '-' for a list on standard
// input) into the list of image files to clean, in a stable order.
#ifndef TRIMORA_CLI_INPUT_COLLECTOR_H
#define TRIMORA_CLI_INPUT_COLLECTOR_H

#include <cstdint>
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

// Each input as named (on the command line or standard input), in order, duplicates
// included, with the number of image files it reached (also those another input reached).
struct NamedInput {
    std::string input;
    uint64_t files = 0;
};

struct Collection {
    std::vector<InputFile> files;
    std::vector<InputProblem> problems;
    std::vector<NamedInput> named;
    // Files in folders left out because this tool wrote them (NAME.clean.tif, ...).
    std::vector<std::filesystem::path> skipped;
    // Set when the list on standard input cannot be trusted: the run must not start.
    std::string refusal;
};

struct CollectSettings {
    std::string glob; // file-name pattern for folders; empty: known types
    // Folders the run writes into (the output folder, the folder of --show-removed
    // pictures): where they lie inside an input folder, they are not walked, so that
    // running the same command again does not take its own results for inputs.
    std::vector<std::filesystem::path> excludeFolders;
    bool skipOwnOutputs = false; // skip NAME.clean.EXT files found in folders
    // What ends a path in the list on standard input: a newline, or NUL (`-0`, as
    // `find -print0` writes). A NUL inside a newline-separated list refuses the run: the
    // list was meant to be read with -0, and reading it by lines would mix up its names.
    char listSeparator = '\n';
};

// Gives the files to clean. Named files are taken whatever their extension; files in
// folders are filtered by the glob (or, without one, by known image extensions), folders
// are walked recursively in name order. Problems (a missing path, an unreadable folder, a
// folder without images, a FIFO or device, which is never opened) are listed in
// `problems`; the rest goes on. A file reached twice is cleaned once, named as found
// through the outermost folder that reaches it, whatever the order of the inputs.
Collection CollectInputs(const std::vector<std::string> &inputs, const CollectSettings &settings,
                         std::istream &listInput);

// True for a name this tool writes as an output beside its input: NAME.clean.tif,
// NAME.clean.png, NAME.clean.pbm, NAME.clean-p0001.png, NAME.clean.pdf, ...
bool IsOwnOutputName(const std::filesystem::path &path);

// True for extensions the imaging layer reads (case-insensitive).
bool HasKnownImageExtension(const std::filesystem::path &path);

} // namespace cli

#endif
