// Parsing of the page-pipeline options of `trimora clean`; see pipeline_options.h.
#include "pipeline_options.h"

#include <charconv>

namespace cli::pipeline {

OptionMatch ParsePipelineOption(const std::string &name,
                                const std::function<bool(std::string &)> &takeValue,
                                bool hasInlineValue, PipelineOptions &options, std::string &error) {
    std::string value;
    if (name == "--peel-only") {
        if (hasInlineValue) {
            error = "option --peel-only takes no value";
            return OptionMatch::Failed;
        }
        options.settings.peelOnly = true;
        return OptionMatch::Taken;
    }
    if (name == "--no-sheet") {
        if (hasInlineValue) {
            error = "option --no-sheet takes no value";
            return OptionMatch::Failed;
        }
        options.settings.sheet = false;
        return OptionMatch::Taken;
    }
    if (name == "--keep-color") {
        if (hasInlineValue) {
            error = "option --keep-color takes no value";
            return OptionMatch::Failed;
        }
        options.keepColour = true;
        return OptionMatch::Taken;
    }
    if (name == "--deskew") {
        // A switch, or --deskew=force for PDF pages whose text layer would move off its ink.
        if (!hasInlineValue) {
            options.settings.turning.deskew = cleaning::DeskewMode::On;
            return OptionMatch::Taken;
        }
        if (!takeValue(value))
            return OptionMatch::Failed;
        if (value == "force") {
            options.settings.turning.deskew = cleaning::DeskewMode::Force;
        } else if (value == "off") {
            options.settings.turning.deskew = cleaning::DeskewMode::Off;
        } else {
            error =
                "--deskew takes no value but --deskew=force or --deskew=off, not '" + value + "'";
            return OptionMatch::Failed;
        }
        return OptionMatch::Taken;
    }
    if (name == "--rotate") {
        if (!takeValue(value))
            return OptionMatch::Failed;
        if (value == "auto") {
            options.settings.turning.rotate = cleaning::RotateMode::Auto;
        } else if (value == "off") {
            options.settings.turning.rotate = cleaning::RotateMode::Off;
        } else {
            error = "--rotate needs auto or off, not '" + value + "'";
            return OptionMatch::Failed;
        }
        return OptionMatch::Taken;
    }
    if (name == "--fill") {
        if (!takeValue(value))
            return OptionMatch::Failed;
        if (value == "paper") {
            options.settings.fill = cleaning::RemovedFill::Paper;
        } else if (value == "white") {
            options.settings.fill = cleaning::RemovedFill::White;
        } else {
            error = "--fill needs paper or white, not '" + value + "'";
            return OptionMatch::Failed;
        }
        options.fillGiven = true;
        return OptionMatch::Taken;
    }
    if (name == "--threshold") {
        if (!takeValue(value) ||
            !cleaning::ParseThreshold(value, options.settings.threshold, error))
            return OptionMatch::Failed;
        return OptionMatch::Taken;
    }
    if (name == "--max-band") {
        if (!takeValue(value))
            return OptionMatch::Failed;
        unsigned percent = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), percent);
        if (ec != std::errc() || end != value.data() + value.size() || percent < 1 ||
            percent > 50) {
            error = "--max-band needs a whole percentage from 1 to 50, not '" + value + "'";
            return OptionMatch::Failed;
        }
        options.settings.maxBandPercent = percent;
        return OptionMatch::Taken;
    }
    if (name == "--show-removed") {
        if (!takeValue(options.showRemovedDir))
            return OptionMatch::Failed;
        if (options.showRemovedDir.empty()) {
            error = "the folder for --show-removed must not be empty";
            return OptionMatch::Failed;
        }
        return OptionMatch::Taken;
    }
    if (name == "--shard") {
        Shard shard;
        if (!takeValue(value) || !ParseShard(value, shard, error))
            return OptionMatch::Failed;
        options.shard = shard;
        return OptionMatch::Taken;
    }
    return OptionMatch::NotOurs;
}

} // namespace cli::pipeline
