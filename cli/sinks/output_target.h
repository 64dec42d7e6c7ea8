// Whether a cleaned output may take a name, checked before any of it is written, so that a
// file that cannot be placed fails before its pages are worked on.
#ifndef TRIMORA_CLI_SINKS_OUTPUT_TARGET_H
#define TRIMORA_CLI_SINKS_OUTPUT_TARGET_H

#include <filesystem>
#include <string>

namespace cli {

// Refuses a name held by anything but a regular file, the input itself, and, without
// `replace`, an existing file; makes the target's folder. The placing checks the name
// again when it is taken, as a file may appear meanwhile.
bool CheckOutputTarget(const std::filesystem::path &target, const std::filesystem::path &input,
                       bool replace, std::string &error);

} // namespace cli

#endif
