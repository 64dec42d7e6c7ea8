// The page pipeline's part of a page's entry in the JSON report: per edge how far the
// bands reached (the white band the peeling left, the deepest pixel the finishing took),
// the dark pixels each step removed, and the guard's verdict.
#ifndef TRIMORA_CLI_PIPELINE_FINDINGS_JSON_H
#define TRIMORA_CLI_PIPELINE_FINDINGS_JSON_H

#include <string>

#include "page_pipeline.h"

namespace cli::pipeline {

// The members to append inside a page's object, starting with ", ".
std::string FindingsJson(const cleaning::PageFindings &findings);

} // namespace cli::pipeline

#endif
