// The JSON audit report of `trimora clean --report FILE`: for every page what was cleared
// and how long it took, for every file its outputs or its error.
#ifndef TRIMORA_CLI_CLEAN_REPORT_H
#define TRIMORA_CLI_CLEAN_REPORT_H

#include <string>

#include "batch_runner.h"

namespace cli {

std::string FormatReport(const BatchResult &result);

// Writes the text to `path` through a temporary file in the same folder and a rename.
// `replace`: an existing regular file may be replaced; without it the write fails when
// the name is taken, even by a file that appeared while the text was written.
bool WriteFileAtomically(const std::string &path, const std::string &text, std::string &error,
                         bool replace);

} // namespace cli

#endif
