// The page pipeline's part of a page's entry in the JSON report: per edge how far the
// bands reached (the white band the peeling left, the deepest pixel the finishing took),
// the dark pixels each step removed, and the guards' verdicts: `flagged` (true when either
// guard flagged the page), `flagged_edges` (the content guard's), `flags` (which guards:
// "bands", "ink"), `ink_flagged`, and for a grey or colour page `ink` (the runs of ink
// the reference and the cleaned page hold in the page's middle); with --rotate auto
// `rotation` (the clockwise quarter turns applied, or why none) and with --deskew `deskew`
// (the angle found and whether the page was turned by it, or why not).
#ifndef TRIMORA_CLI_PIPELINE_FINDINGS_JSON_H
#define TRIMORA_CLI_PIPELINE_FINDINGS_JSON_H

#include <string>

#include "page_pipeline.h"

namespace cli::pipeline {

// The members to append inside a page's object, starting with ", ".
std::string FindingsJson(const cleaning::PageFindings &findings);

} // namespace cli::pipeline

#endif
