// The options of `trimora clean` and their parsing.
#ifndef TRIMORA_CLI_CLEAN_OPTIONS_H
#define TRIMORA_CLI_CLEAN_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "pipeline_options.h"

namespace cli {

enum class OutputKind { Tiff, Png, Pbm, Jpeg, Pdf };

struct CleanOptions {
    std::vector<std::string> inputs;      // files, folders, or "-" for a list on standard input
    std::string outputDir;                // empty: next to each input
    OutputKind format = OutputKind::Tiff; // for image inputs; a PDF input gives a PDF
    int jpegQuality = 0;                  // 0: the writer's default; only with -f jpeg
    std::string glob;                     // filter for files found in folders; empty: known types
    unsigned jobs = 0;                    // 0: one per core
    int dpi = 0;                          // 0: keep the input's resolution
    bool overwrite = false;
    bool quiet = false;
    bool nullSeparated = false;         // -0: the list on standard input is NUL-separated
    std::string reportPath;             // empty: no report
    pipeline::PipelineOptions pipeline; // threshold, finishing, guard, pictures, shard
    bool help = false;
};

// Parses the arguments after "clean". Gives the options, or nothing with a message for
// the user in `error` (a usage error).
std::optional<CleanOptions> ParseCleanOptions(const std::vector<std::string> &arguments,
                                              std::string &error);

const char *CleanUsage();

// The file extension, without the dot, of an output kind.
const char *OutputExtension(OutputKind kind);

} // namespace cli

#endif
