// Where the cleaned pages of an input go.
#ifndef TRIMORA_CLI_OUTPUT_NAMING_H
#define TRIMORA_CLI_OUTPUT_NAMING_H

#include <cstdint>
#include <filesystem>

#include "clean_options.h"
#include "input_collector.h"

namespace cli {

// Without an output folder: next to the input as NAME.clean.EXT. With one: the input's
// place below the folder it was found in, mirrored below the output folder, as NAME.EXT.
// An input marked keepExtension keeps its whole file name (NAME.EXT.clean.tif, NAME.EXT.tif).
// `pageNumber` (1-based) is given for the one-file-per-page formats when the input has
// several pages, and becomes a "-pNNNN" suffix.
// The format of an input's output: a PDF input gives a PDF, other inputs the chosen format.
OutputKind OutputKindFor(const InputFile &input, const CleanOptions &options);

std::filesystem::path OutputPathFor(const InputFile &input, const CleanOptions &options,
                                    uint32_t pageNumber = 0);

} // namespace cli

#endif
