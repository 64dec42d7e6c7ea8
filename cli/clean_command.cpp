// `trimora clean`: the batch border removal.
#include <csignal>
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
#include "name_quoting.h"
#include "output_plan.h"
#include "progress_display.h"
#include "shard.h"

namespace cli {

namespace {

// Inputs that gave no file to clean still belong in the report, with what was wrong.
void AddProblems(BatchResult &result, const std::vector<InputProblem> &problems) {
    for (const auto &problem : problems) {
        FileOutcome outcome;
        outcome.input = problem.input;
        outcome.failed = true;
        outcome.error = problem.message;
        result.files.push_back(std::move(outcome));
    }
}

} // namespace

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

    // Installed first, so that an interrupt while the inputs are gathered is not lost.
    const std::atomic<bool> &stop = InstallInterruptFlag();
    // A progress reader that goes away (`trimora clean ... 2>&1 | head -1`) must not end
    // the run: writes to it fail with EPIPE instead, and the progress output stops.
    std::signal(SIGPIPE, SIG_IGN);
    ProgressDisplay progress(stderr, isatty(STDERR_FILENO) == 1, options->quiet);
    CollectSettings settings;
    settings.glob = options->glob;
    settings.excludeFolders = {options->outputDir, options->pipeline.showRemovedDir};
    settings.skipOwnOutputs = options->outputDir.empty();
    settings.listSeparator = options->nullSeparated ? '\0' : '\n';
    Collection collected = CollectInputs(options->inputs, settings, std::cin);
    if (!collected.refusal.empty()) {
        progress.Error(collected.refusal);
        progress.Error("nothing was written");
        return kExitUsage;
    }
    std::vector<InputProblem> &problems = collected.problems;
    std::vector<InputFile> &files = collected.files;

    std::vector<std::string> refusals = PlanOutputs(files, *options);
    if (!refusals.empty()) {
        for (const auto &refusal : refusals)
            progress.Error(refusal);
        progress.Error("nothing was written");
        return kExitUsage;
    }
    for (const auto &problem : problems)
        progress.Error(QuoteName(problem.input) + ": " + problem.message);
    const bool foundAny = !files.empty();
    // Output names were planned over every input, so a file gets the same name whichever
    // share it falls in. An empty share is no failure: a job runner may start more shares
    // than there are files.
    if (options->pipeline.shard)
        files = pipeline::SelectShard(std::move(files), *options->pipeline.shard);
    if (!foundAny && problems.empty()) {
        progress.Error("no image files found in the inputs");
        return kExitFailed;
    }

    BatchResult result = RunBatch(files, *options, jobs, progress, stop);
    AddProblems(result, problems);
    result.named = std::move(collected.named);
    for (const auto &skipped : collected.skipped)
        result.skipped.push_back(skipped.string());

    int status = kExitOk;
    if (!options->reportPath.empty() &&
        !WriteFileAtomically(options->reportPath, FormatReport(result), error,
                             options->overwrite)) {
        progress.Error(error);
        status = kExitFailed;
    }
    RunSummary summary;
    summary.files = result.files.size();
    summary.failedFiles = result.FailedFiles();
    summary.notStartedFiles = result.NotStartedFiles();
    summary.pagesCleaned = result.PagesCleaned();
    summary.pagesKept = result.PagesKept();
    summary.pagesNotCleaned = result.PagesNotCleaned();
    summary.skipped = result.skipped;
    summary.interrupted = result.interrupted;
    progress.Finish(summary);
    if (result.interrupted)
        return ExitStatusForSignal(InterruptSignal());
    // A scan left as it was is a page the user asked to clean and did not get cleaned.
    if (result.FailedFiles() > 0 || result.PagesNotCleaned() > 0)
        status = kExitFailed;
    return status;
}

} // namespace cli
