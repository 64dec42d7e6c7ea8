// The worker pool of the batch tool; see batch_runner.h.
#include "batch_runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "colour_kept.h"
#include "image_type_table.h"
#include "load_failure_text.h"
#include "name_quoting.h"
#include "output_naming.h"
#include "output_target.h"
#include "page_preparation.h"
#include "page_sink.h"
#include "pdf_page_turning.h"
#include "scanned_document.h"

namespace cli {

namespace fs = std::filesystem;

uint64_t BatchResult::FailedFiles() const {
    return static_cast<uint64_t>(
        std::count_if(files.begin(), files.end(),
                      [](const FileOutcome &f) { return f.failed && !f.notStarted; }));
}

uint64_t BatchResult::PagesCleaned() const {
    return static_cast<uint64_t>(
        std::count_if(pages.begin(), pages.end(), [](const PageRecord &p) { return p.Cleaned(); }));
}

uint64_t BatchResult::PagesKept() const {
    return static_cast<uint64_t>(std::count_if(pages.begin(), pages.end(), [](const PageRecord &p) {
        return p.ok && !p.Cleaned() && !p.notCleaned;
    }));
}

uint64_t BatchResult::PagesNotCleaned() const {
    return static_cast<uint64_t>(std::count_if(
        pages.begin(), pages.end(), [](const PageRecord &p) { return p.ok && p.notCleaned; }));
}

uint64_t BatchResult::NotStartedFiles() const {
    return static_cast<uint64_t>(std::count_if(files.begin(), files.end(),
                                               [](const FileOutcome &f) { return f.notStarted; }));
}

namespace {

std::string CutPageListText(uint32_t pagesRead) {
    return "only " + std::to_string(pagesRead) + " page" + (pagesRead == 1 ? "" : "s") +
           " could be read: the list of pages breaks off after page " + std::to_string(pagesRead) +
           " (is the file cut short?); the pages after it are lost";
}

// A multi-page TIFF is a document: every page is cleaned. The further images of other
// files (the frames of an animated GIF, the sizes of an icon) are not pages of a scan:
// such a file gives its first image.
uint32_t PagesToClean(const CxImage &firstPage) {
    if (firstPage.GetType() != CXIMAGE_FORMAT_TIF)
        return 1;
    return std::max<uint32_t>(1, firstPage.GetNumFrames());
}

struct FileState {
    const InputFile *input = nullptr;
    uint32_t imageType = 0;
    std::mutex mutex;
    uint32_t pageCount = 0;      // known once page 0 is decoded
    uint32_t pagesFinished = 0;  // cleaned, failed or skipped
    bool pagesAnnounced = false; // the page count was given to the progress display
    bool started = false;
    bool failed = false;
    std::string error;
    std::vector<std::string> outputs;
    std::vector<std::string> staleOutputs;
    std::vector<PageRecord> records;
    bool pdfInput = false;
    std::shared_ptr<pdf::ScannedDocument> document; // a PDF input, opened by its page 0
    // Where the cleaned pages and the pictures of what was removed go, once the page
    // count is known; dropped, with everything they hold, when the file fails.
    std::shared_ptr<PageSink> sink;
    std::shared_ptr<PageSink> pictures;
};

struct Job {
    size_t fileIndex;
    uint32_t page;
};

class Batch {
  public:
    Batch(const std::vector<InputFile> &files, const CleanOptions &options, unsigned jobs,
          ProgressDisplay &progress, const std::atomic<bool> &stop)
        : options_(options), jobs_(jobs), progress_(progress), stop_(stop), states_(files.size()) {
        for (size_t i = 0; i < files.size(); ++i) {
            states_[i].input = &files[i];
            std::string extension =
                imaging::LowerCaseAscii(imaging::GetFileExtension(files[i].path.string()));
            states_[i].imageType = imaging::FindImageType(extension);
            states_[i].pdfInput = extension == "pdf";
            queue_.push_back({i, 0});
        }
        outstanding_ = files.size();
        progress_.AddFiles(files.size());
    }

    BatchResult Run() {
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < jobs_; ++i)
            workers.emplace_back([this] { Work(); });
        Work();
        for (auto &worker : workers)
            worker.join();
        return Collect();
    }

  private:
    std::optional<Job> TakeJob() {
        std::unique_lock<std::mutex> lock(queueMutex_);
        for (;;) {
            if (stop_.load())
                return std::nullopt;
            bool memoryFree = waitingPages_ < 2 * static_cast<size_t>(jobs_);
            if (!queue_.empty() && memoryFree) {
                Job job = queue_.front();
                queue_.pop_front();
                return job;
            }
            if (queue_.empty() && outstanding_ == 0)
                return std::nullopt;
            // Woken when a job is queued or finished, or a waiting page is written; the
            // timeout keeps an interrupt noticed.
            changed_.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    void JobFinished() {
        std::lock_guard<std::mutex> lock(queueMutex_);
        --outstanding_;
        changed_.notify_all();
    }

    void Work() {
        while (auto job = TakeJob()) {
            Process(*job);
            JobFinished();
        }
    }

    void Process(const Job &job) {
        FileState &file = states_[job.fileIndex];
        {
            std::lock_guard<std::mutex> lock(file.mutex);
            if (file.failed) {
                FinishPageLocked(file, false, true);
                return;
            }
            file.started = true;
        }
        auto started = std::chrono::steady_clock::now();
        PageRecord record;
        record.fileIndex = job.fileIndex;
        record.page = job.page;

        // An output of one file is refused before any page is worked on; page files are
        // checked one by one by their sink.
        const OutputKind kind = OutputKindFor(*file.input, options_);
        if (job.page == 0 && (kind == OutputKind::Tiff || kind == OutputKind::Pdf)) {
            std::string refusal;
            if (!CheckOutputTarget(OutputPathFor(*file.input, options_), file.input->path,
                                   options_.overwrite, refusal)) {
                Fail(file, 0, refusal);
                return;
            }
        }

        CxImage page;
        if (file.pdfInput) {
            if (!LoadPdfPage(file, job, page, record))
                return;
            if (record.kept) {
                KeepPdfPage(file, job.page, record, started);
                return;
            }
        } else if (!page.Load(file.input->path.c_str(), file.imageType, job.page)) {
            Fail(file, job.page, LoadFailureText(page, file.input->path.string()));
            return;
        }
        if (!file.pdfInput && page.ResolutionIsStated()) {
            record.xDpi = page.GetXDPI();
            record.yDpi = page.GetYDPI();
        }
        if (job.page == 0 && !file.pdfInput) {
            if (page.FrameListIsCut()) {
                Fail(file, 0, CutPageListText(page.GetNumFrames()));
                return;
            }
            LearnPageCount(file, job.fileIndex, PagesToClean(page));
        }

        auto result = std::make_unique<CxImage>();
        std::string error;
        std::shared_ptr<PageSink> pictures = PicturesOf(file);
        auto picture = std::make_unique<CxImage>(CXIMAGE_FORMAT_PNG);
        CxImage *const pictureOut = pictures ? picture.get() : nullptr;
        // A PDF input keeps its scan and gets the removed region as a white stencil.
        CxImage region;
        CxImage *const regionOut =
            file.pdfInput && options_.pipeline.keepColour ? &region : nullptr;
        cleaning::PipelineSettings settings = options_.pipeline.settings;
        std::shared_ptr<pdf::ScannedDocument> document = file.pdfInput ? DocumentOf(file) : nullptr;
        if (document && !SettingsForPdfPage(*document, job.page, options_.pipeline.keepColour,
                                            settings.turning, error)) {
            Fail(file, job.page, error);
            return;
        }
        if (!cleaning::PreparePage(page, error) ||
            !(options_.pipeline.keepColour
                  ? cleaning::RunColourKeptPipeline(page, settings, options_.dpi, pictureOut,
                                                    *result, regionOut, record.statistics,
                                                    record.findings, error)
                  : cleaning::RunPagePipeline(page, settings, options_.dpi, pictureOut, *result,
                                              record.statistics, record.findings, error)) ||
            (document && !TurnPdfPageBack(*document, job.page, *result, regionOut,
                                          record.findings.turning, error))) {
            Fail(file, job.page, error);
            return;
        }
        if (pictures) {
            SinkFailure failure;
            if (!pictures->AddPage(job.page, std::move(picture), nullptr, failure)) {
                Fail(file, failure.page, failure.reason);
                return;
            }
        }
        std::vector<std::string> reasons;
        if (record.findings.guardFlagged)
            reasons.push_back(BandFlagText(cleaning::FlaggedEdgesText(record.findings),
                                           options_.pipeline.settings.maxBandPercent));
        if (record.findings.ink.flagged)
            reasons.push_back(
                InkFlagText(record.findings.ink.keptRuns, record.findings.ink.referenceRuns));
        if (record.findings.sheetFlagged)
            reasons.push_back("sheet: more text lies outside the sheet found than on it; "
                              "everything outside was kept");
        if (!reasons.empty())
            progress_.PageFlagged(file.input->path.string(), job.page, PageCountOf(file), reasons);
        record.ok = true;
        record.width = result->GetWidth();
        record.height = result->GetHeight();
        record.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        HandToSink(file, job.page, std::move(result), regionOut, record);
    }

    std::shared_ptr<pdf::ScannedDocument> DocumentOf(FileState &file) {
        std::lock_guard<std::mutex> lock(file.mutex);
        return file.document;
    }

    std::shared_ptr<PageSink> PicturesOf(FileState &file) {
        std::lock_guard<std::mutex> lock(file.mutex);
        return file.pictures;
    }

    // A PDF page's scan, decoded; the document is opened by page 0. False when the file
    // failed; `record.kept` when the page has no scan to clean.
    bool LoadPdfPage(FileState &file, const Job &job, CxImage &page, PageRecord &record) {
        std::string error;
        std::shared_ptr<pdf::ScannedDocument> document;
        if (job.page == 0) {
            document = pdf::ScannedDocument::Open(file.input->path.string(), error);
            if (!document) {
                Fail(file, 0, error);
                return false;
            }
            {
                std::lock_guard<std::mutex> lock(file.mutex);
                file.document = document;
            }
            LearnPageCount(file, job.fileIndex, document->PageCount());
        } else {
            std::lock_guard<std::mutex> lock(file.mutex);
            document = file.document;
        }
        pdf::PageScan scan;
        if (!document || !document->ReadPage(job.page, page, scan, error)) {
            // A file of several pages names the page anyway; a one-page PDF says it too.
            if (document && PageCountOf(file) == 1)
                error = "page 1: " + error;
            Fail(file, job.page, document ? error : "the document is gone");
            return false;
        }
        record.xDpi = scan.xDpi;
        record.yDpi = scan.yDpi;
        record.kept = !scan.found;
        record.note = scan.note;
        record.notCleaned = scan.unreadable;
        record.cleanedAsPage = scan.sameAsPage ? *scan.sameAsPage + 1 : 0;
        return true;
    }

    void KeepPdfPage(FileState &file, uint32_t page, PageRecord &record,
                     std::chrono::steady_clock::time_point started) {
        record.ok = true;
        record.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A page that draws a scan cleaned on an earlier page shows it cleaned: nothing to say.
        if (record.notCleaned)
            progress_.PageNotCleaned(file.input->path.string(), page, PageCountOf(file),
                                     record.note);
        else if (record.cleanedAsPage == 0)
            progress_.PageKept(file.input->path.string(), page, PageCountOf(file), record.note);
        std::lock_guard<std::mutex> lock(file.mutex);
        if (AcceptPageLocked(file, record))
            FinishPageLocked(file, true, false);
    }

    // The page's record is taken first, so that a page whose output fails later (a page
    // written in order after it failed, a file failing meanwhile) is listed once, as
    // failed. The sink may do its writing here, outside the file's lock.
    void HandToSink(FileState &file, uint32_t page, std::unique_ptr<CxImage> image,
                    const CxImage *removedRegion, const PageRecord &record) {
        std::shared_ptr<PageSink> sink;
        {
            std::lock_guard<std::mutex> lock(file.mutex);
            if (!AcceptPageLocked(file, record))
                return;
            sink = file.sink;
        }
        SinkFailure failure{page, stop_.load() ? "interrupted" : "the output was dropped"};
        const bool ok =
            !stop_.load() && sink && sink->AddPage(page, std::move(image), removedRegion, failure);
        std::lock_guard<std::mutex> lock(file.mutex);
        if (!ok)
            FailLocked(file, failure.page, failure.reason, true, failure.wholeFile);
        else
            FinishPageLocked(file, true, false);
    }

    // Every page is in the sink: the output takes its name, or its names together.
    void CommitSinkLocked(FileState &file) {
        SinkFailure failure{0, "interrupted", true};
        PlacedOutput placed;
        if (stop_.load() || !file.sink->Commit(placed, failure)) {
            FailLocked(file, failure.page, failure.reason, false, failure.wholeFile);
            return;
        }
        file.sink.reset();
        file.document.reset();
        file.outputs = std::move(placed.files);
        file.staleOutputs = std::move(placed.staleFiles);
        if (!file.staleOutputs.empty())
            progress_.Error(QuoteName(file.input->path.string()) + ": " +
                            std::to_string(file.staleOutputs.size()) +
                            " page file(s) of an earlier run left beside its new pages, "
                            "not written by this run: " +
                            QuoteName(file.staleOutputs.front()) +
                            (file.staleOutputs.size() > 1 ? " ..." : ""));
        ReportFileLocked(file);
    }

    uint32_t PageCountOf(FileState &file) {
        std::lock_guard<std::mutex> lock(file.mutex);
        return std::max<uint32_t>(1, file.pageCount);
    }

    void LearnPageCount(FileState &file, size_t fileIndex, uint32_t pages) {
        {
            std::lock_guard<std::mutex> lock(file.mutex);
            file.pageCount = pages;
            AnnouncePagesLocked(file);
            file.sink = MakeOutputSink(*file.input, options_, pages, file.document,
                                       [this](int delta) { AdjustWaiting(delta); });
            file.pictures = MakePictureSinkFor(*file.input, options_, pages);
        }
        if (pages <= 1)
            return;
        std::lock_guard<std::mutex> lock(queueMutex_);
        // The file's further pages go first, so that its output completes early and its
        // waiting pages leave memory.
        for (uint32_t p = pages - 1; p >= 1; --p)
            queue_.push_front({fileIndex, p});
        outstanding_ += pages - 1;
        changed_.notify_all();
    }

    // Tells the progress display the file's page count, once (one page for a file that
    // failed before it was opened).
    void AnnouncePagesLocked(FileState &file) {
        if (file.pagesAnnounced)
            return;
        file.pagesAnnounced = true;
        progress_.FilePagesKnown(std::max<uint32_t>(1, file.pageCount));
    }

    void AdjustWaiting(int delta) {
        std::lock_guard<std::mutex> lock(queueMutex_);
        waitingPages_ = static_cast<size_t>(static_cast<long>(waitingPages_) + delta);
        if (delta < 0)
            changed_.notify_all();
    }

    void Fail(FileState &file, uint32_t page, const std::string &text) {
        std::lock_guard<std::mutex> lock(file.mutex);
        FailLocked(file, page, text);
    }

    // `countPage`: the failing page has not been counted as finished yet. `wholeFile`: the
    // failure is the document's (its writing or placing), so no page is named.
    void FailLocked(FileState &file, uint32_t page, const std::string &text, bool countPage = true,
                    bool wholeFile = false) {
        if (!file.failed) {
            file.failed = true;
            AnnouncePagesLocked(file);
            file.error = file.pageCount > 1 && !wholeFile
                             ? "page " + std::to_string(page + 1) + ": " + text
                             : text;
            progress_.Error(QuoteName(file.input->path.string()) + ": " + file.error);
            // The output goes with its sink (and its temporary files with it), once a
            // worker still handing it a page lets it go.
            file.sink.reset();
            file.pictures.reset();
            file.document.reset();
            PageRecord record;
            record.fileIndex = static_cast<size_t>(&file - states_.data());
            record.page = page;
            record.error = text;
            file.records.push_back(record);
        }
        if (countPage)
            FinishPageLocked(file, false, false);
    }

    // Takes a finished page's record into its file, unless the file has failed meanwhile:
    // then the page counts as skipped and false says that its output must be dropped.
    bool AcceptPageLocked(FileState &file, const PageRecord &record) {
        if (file.failed) {
            FinishPageLocked(file, false, true);
            return false;
        }
        file.records.push_back(record);
        return true;
    }

    // Counts one page of the file as done; `skipped` pages were never attempted.
    void FinishPageLocked(FileState &file, bool ok, bool skipped) {
        ++file.pagesFinished;
        progress_.PageFinished(ok && !skipped, std::max<uint32_t>(1, file.pageCount));
        if (!file.failed && file.pagesFinished == std::max<uint32_t>(1, file.pageCount) &&
            file.sink)
            CommitSinkLocked(file);
    }

    void ReportFileLocked(FileState &file) {
        std::string outputs;
        if (file.outputs.size() == 1)
            outputs = QuoteName(file.outputs.front());
        else if (!file.outputs.empty())
            outputs = std::to_string(file.outputs.size()) + " files like " +
                      QuoteName(file.outputs.front());
        progress_.FileCleaned(file.input->path.string(), outputs,
                              std::max<uint32_t>(1, file.pageCount));
    }

    // A page that was cleaned and then failed (its output could not be written, or the
    // run was interrupted before the file was complete) is listed once, as failed.
    static std::vector<PageRecord> OnePerPage(std::vector<PageRecord> records) {
        std::stable_sort(records.begin(), records.end(),
                         [](const PageRecord &a, const PageRecord &b) { return a.page < b.page; });
        std::vector<PageRecord> unique;
        for (PageRecord &record : records) {
            if (!unique.empty() && unique.back().page == record.page) {
                if (!record.ok)
                    unique.back() = std::move(record);
                continue;
            }
            unique.push_back(std::move(record));
        }
        return unique;
    }

    BatchResult Collect() {
        BatchResult result;
        result.interrupted = stop_.load();
        for (auto &file : states_) {
            FileOutcome outcome;
            outcome.input = file.input->path.string();
            outcome.pages = file.pageCount;
            // Never committed (interrupted before the last page): nothing is placed.
            file.sink.reset();
            file.pictures.reset();
            bool complete = file.pagesFinished >= std::max<uint32_t>(1, file.pageCount);
            outcome.failed = file.failed || (!complete && !result.interrupted);
            outcome.error = file.error;
            if (result.interrupted && !complete && !file.failed) {
                outcome.failed = true;
                outcome.notStarted = !file.started;
                outcome.error = file.started ? "interrupted" : "not started";
            }
            outcome.outputs = file.outputs;
            outcome.staleOutputs = file.staleOutputs;
            std::vector<PageRecord> records = OnePerPage(std::move(file.records));
            if (!outcome.failed)
                outcome.pagesNotCleaned = static_cast<uint32_t>(
                    std::count_if(records.begin(), records.end(), [](const PageRecord &record) {
                        return record.ok && record.notCleaned;
                    }));
            if (outcome.failed)
                for (PageRecord &record : records)
                    if (record.ok) {
                        // Cleaned, but its output was abandoned with the file's.
                        record.ok = false;
                        record.error = "cleaned, but not written: " + outcome.error;
                    }
            result.pages.insert(result.pages.end(), records.begin(), records.end());
            result.files.push_back(std::move(outcome));
        }
        return result;
    }

    const CleanOptions &options_;
    unsigned jobs_;
    ProgressDisplay &progress_;
    const std::atomic<bool> &stop_;
    std::vector<FileState> states_;

    std::mutex queueMutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    size_t outstanding_ = 0;  // queued or in progress
    size_t waitingPages_ = 0; // cleaned pages that sinks hold until their turn
};

} // namespace

BatchResult RunBatch(const std::vector<InputFile> &files, const CleanOptions &options,
                     unsigned jobs, ProgressDisplay &progress, const std::atomic<bool> &stop) {
    Batch batch(files, options, std::max(1u, jobs), progress, stop);
    return batch.Run();
}

} // namespace cli
