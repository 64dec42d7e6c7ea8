// Runs the page pipeline over a list of input files with a pool of workers, one page per
// job. It schedules only: each file's pages go to its output sink (page_sink.h), which
// knows the format and places the files, so the output does not depend on the number of
// workers; at most a few pages per worker wait in memory for a sink that writes in order.
#ifndef TRIMORA_CLI_BATCH_RUNNER_H
#define TRIMORA_CLI_BATCH_RUNNER_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "clean_options.h"
#include "input_collector.h"
#include "library_peeling.h"
#include "page_pipeline.h"
#include "progress_display.h"

namespace cli {

struct PageRecord {
    size_t fileIndex = 0;
    uint32_t page = 0; // 0-based
    bool ok = false;
    std::string error;
    uint32_t width = 0;
    uint32_t height = 0;
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    double seconds = 0;
    double xDpi = 0; // the page's resolution; 0 when unknown
    double yDpi = 0;
    bool kept = false; // a PDF page left as it was (no scan to clean), for `note`
    std::string note;
    // A kept PDF page that holds a scan this tool cannot read (a colour space or a filter it
    // lacks, strips, layers): not cleaned, unlike a page with no scan at all.
    bool notCleaned = false;
    // A kept PDF page that draws the scan of the earlier page named here (1-based), where
    // it is cleaned: the page shows the cleaned scan. 0 when none.
    uint32_t cleanedAsPage = 0;
    // Whether the page's scan was cleaned (on this page or, shared, on an earlier one).
    bool Cleaned() const { return ok && (!kept || cleanedAsPage > 0); }
};

struct FileOutcome {
    std::string input;
    std::vector<std::string> outputs;
    uint32_t pages = 0;
    bool failed = false;
    bool notStarted = false; // interrupted before any of its pages began
    std::string error;
    uint32_t pagesNotCleaned = 0; // written, but with pages whose scan was not cleaned
    // Page files of an earlier run under this file's output names that this run did not
    // write (a re-run of a document that has fewer pages now): left as they are.
    std::vector<std::string> staleOutputs;
};

struct BatchResult {
    std::vector<FileOutcome> files;
    std::vector<PageRecord> pages; // in file order, then page order
    bool interrupted = false;
    std::vector<NamedInput> named;    // every input as named, duplicates included
    std::vector<std::string> skipped; // this tool's own earlier outputs, left alone
    uint64_t PagesCleaned() const;    // pages whose scan was cleaned and written
    uint64_t PagesKept() const;       // PDF pages with no scan, copied as they were
    uint64_t PagesNotCleaned() const; // PDF pages whose scan could not be read, copied
    uint64_t FailedFiles() const;     // not counting those never started
    uint64_t NotStartedFiles() const; // left out by an interrupt
};

// Cleans every page of every file. `stop` is polled between pages: once it is set no new
// page starts and unfinished outputs are abandoned (never left half-written). A file's
// outputs appear all together or not at all, whatever the format.
BatchResult RunBatch(const std::vector<InputFile> &files, const CleanOptions &options,
                     unsigned jobs, ProgressDisplay &progress, const std::atomic<bool> &stop);

} // namespace cli

#endif
