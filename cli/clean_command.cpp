// `trimora clean`: the batch border removal.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "batch_runner.h"
#include "clean_options.h"
#include "clean_report.h"
#include "commands.h"
#include "input_collector.h"
#include "interrupt_flag.h"
#include "progress_display.h"
#include "shard.h"

namespace cli {

int RunCleanCommand(const std::vector<std::string> &arguments) {
    std::string error;
    auto options = ParseCleanOptions(arguments, error);
    if (!options)
        return UsageError("clean", error);
    if (options->help) {
        std::fputs(CleanUsage(), stdout);
        return kExitOk;
    }
    unsigned jobs = options->jobs;
    if (jobs == 0)
        jobs = std::max(1u, std::thread::hardware_concurrency());

    ProgressDisplay progress(stderr, isatty(STDERR_FILENO) == 1, options->quiet);
    CollectSettings settings;
    settings.glob = options->glob;
    settings.excludeFolder = options->outputDir;
    settings.skipOwnOutputs = options->outputDir.empty();
    std::vector<std::string> problems;
    std::vector<InputFile> files = CollectInputs(options->inputs, settings, std::cin, problems);
    for (const auto &problem : problems)
        progress.Error(problem);
    const bool foundAny = !files.empty();
    // An empty share is no failure: a job runner may start more shares than there are files.
    if (options->pipeline.shard)
        files = pipeline::SelectShard(std::move(files), *options->pipeline.shard);
    if (!foundAny && problems.empty()) {
        progress.Error("no image files found in the inputs");
        return kExitFailed;
    }

    const std::atomic<bool> &stop = InstallInterruptFlag();
    BatchResult result = RunBatch(files, *options, jobs, progress, stop);

    int status = kExitOk;
    if (!options->reportPath.empty() &&
        !WriteFileAtomically(options->reportPath, FormatReport(result), error)) {
        progress.Error(error);
        status = kExitFailed;
    }
    uint64_t failed = result.FailedFiles();
    progress.Finish(files.size(), failed, result.interrupted);
    if (result.interrupted)
        return kExitInterrupted;
    if (failed > 0 || !problems.empty())
        status = kExitFailed;
    return status;
}

} // namespace cli
