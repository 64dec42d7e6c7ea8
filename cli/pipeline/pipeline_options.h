// The options of `trimora clean` that steer its page pipeline: --threshold, --peel-only,
// --no-sheet, --max-band, --deskew, --rotate, --keep-color, --fill, --show-removed and
// --shard. Kept apart from the general options so that the pipeline's settings travel as one
// value.
#ifndef TRIMORA_CLI_PIPELINE_PIPELINE_OPTIONS_H
#define TRIMORA_CLI_PIPELINE_PIPELINE_OPTIONS_H

#include <functional>
#include <optional>
#include <string>

#include "page_pipeline.h"
#include "shard.h"

namespace cli::pipeline {

struct PipelineOptions {
    cleaning::PipelineSettings settings;
    bool keepColour = false;    // the page's own colours, the removed region painted over
    bool fillGiven = false;     // --fill was named (it needs --keep-color)
    std::string showRemovedDir; // empty: no pictures
    std::optional<Shard> shard;
};

enum class OptionMatch { NotOurs, Taken, Failed };

// Applies option `name` when it is one of the pipeline's. `takeValue` fetches the option's
// value (giving false with a message already in `error`); `hasInlineValue` says whether
// one was given as --name=value, which a switch refuses.
OptionMatch ParsePipelineOption(const std::string &name,
                                const std::function<bool(std::string &)> &takeValue,
                                bool hasInlineValue, PipelineOptions &options, std::string &error);

} // namespace cli::pipeline

#endif
