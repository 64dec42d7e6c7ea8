// The subcommands of the trimora tool. Each takes the arguments after its name and gives
// the process exit status: 0 success, 1 some input failed, 2 usage error (or a run
// refused before it wrote anything), 128 + the signal's number when interrupted.
#ifndef TRIMORA_CLI_COMMANDS_H
#define TRIMORA_CLI_COMMANDS_H

#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunInfoCommand(const std::vector<std::string> &arguments);
int RunConvertCommand(const std::vector<std::string> &arguments);
int RunCleanCommand(const std::vector<std::string> &arguments);

// Prints "trimora: MESSAGE" and a hint to --help on standard error; gives kExitUsage.
int UsageError(const std::string &command, const std::string &message);

} // namespace cli

#endif
