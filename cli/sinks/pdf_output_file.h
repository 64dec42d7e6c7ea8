// A PDF written through the placement path: to a hidden file beside its target, every write
// checked, then given the target's name.
#ifndef TRIMORA_CLI_SINKS_PDF_OUTPUT_FILE_H
#define TRIMORA_CLI_SINKS_PDF_OUTPUT_FILE_H

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace cli {

// `write` puts the whole document into the open file. `replace` as for the placement path:
// without it, a file that holds the name, or takes it meanwhile, is kept and this fails.
bool WritePdfFile(const std::filesystem::path &target, bool replace,
                  const std::function<bool(std::FILE *, std::string &)> &write, std::string &error);

} // namespace cli

#endif
