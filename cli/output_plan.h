// Every place a run of `trimora clean` writes to is decided before any page is written:
// the output names (with the collision rule applied), the report, and checks that none
// of them is an input of the run, whatever --overwrite says.
#ifndef TRIMORA_CLI_OUTPUT_PLAN_H
#define TRIMORA_CLI_OUTPUT_PLAN_H

#include <string>
#include <vector>

#include "clean_options.h"
#include "input_collector.h"

namespace cli {

// Applies the naming rule: inputs that would share an output name keep their extension
// in it (page.jpg and page.png give page.jpg.clean.tif and page.png.clean.tif). Then
// gives one message for each thing that stops the run from starting: outputs that still
// collide (naming every input involved), an output or the report that is an input of the
// run (or would replace an output of it), a report named like an image or, without
// --overwrite, one that exists, an output folder that is not a folder, a report whose
// folder cannot be written. Empty when the run may start.
std::vector<std::string> PlanOutputs(std::vector<InputFile> &files, const CleanOptions &options);

} // namespace cli

#endif
