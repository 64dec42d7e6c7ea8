// The worker pool of the batch tool; see batch_runner.h.
#include "batch_runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "colour_kept.h"
#include "file_placement.h"
#include "image_type_table.h"
#include "image_writer.h"
#include "load_failure_text.h"
#include "name_quoting.h"
#include "output_naming.h"
#include "page_preparation.h"
#include "page_sink.h"
#include "pdf_page_turning.h"
#include "removed_picture_file.h"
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
        std::count_if(pages.begin(), pages.end(), [](const PageRecord &p) { return p.ok; }));
}

uint64_t BatchResult::NotStartedFiles() const {
    return static_cast<uint64_t>(std::count_if(files.begin(), files.end(),
                                               [](const FileOutcome &f) { return f.notStarted; }));
}

namespace {

imaging::ImageFileFormat WriterFormat(OutputKind kind) {
    switch (kind) {
    case OutputKind::Png:
        return imaging::ImageFileFormat::Png;
    case OutputKind::Pbm:
        return imaging::ImageFileFormat::Pnm;
    case OutputKind::Jpeg:
        return imaging::ImageFileFormat::Jpeg;
    case OutputKind::Tiff:
    case OutputKind::Pdf:
        break;
    }
    return imaging::ImageFileFormat::Tiff;
}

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

// Page files that an earlier run of a longer (or shorter) version of the document left
// under the names of this one: NAME-pNNNN.EXT beyond its last page, or NAME.EXT beside
// its pages. Only contiguous page numbers are looked at, so that no folder is listed.
std::vector<std::string> StalePageFiles(const fs::path &single, uint32_t pages) {
    std::vector<std::string> stale;
    std::error_code ec;
    const fs::path folder = single.parent_path();
    const std::string stem = single.stem().string();
    const std::string extension = single.extension().string();
    if (pages > 1 && fs::exists(fs::symlink_status(single, ec)))
        stale.push_back(single.string());
    for (uint32_t page = pages > 1 ? pages + 1 : 1;; ++page) {
        char number[16];
        std::snprintf(number, sizeof number, "-p%04u", page);
        const fs::path candidate = folder / (stem + number + extension);
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            break;
        stale.push_back(candidate.string());
    }
    return stale;
}

struct FileState {
    const InputFile *input = nullptr;
    uint32_t imageType = 0;
    std::mutex mutex;
    uint32_t pageCount = 0;     // known once page 0 is decoded
    uint32_t pagesFinished = 0; // cleaned, failed or skipped
    bool started = false;
    bool failed = false;
    std::string error;
    std::vector<std::string> outputs;
    std::vector<std::string> staleOutputs;
    // Multi-page TIFF output: finished pages wait here until it is their turn.
    std::map<uint32_t, std::unique_ptr<CxImage>> waiting;
    uint32_t nextToWrite = 0;
    bool writerBusy = false;
    std::unique_ptr<imaging::MultiPageTiffWriter> tiff;
    // One file per page: written pages wait hidden until the last one is written.
    std::map<uint32_t, std::unique_ptr<imaging::PendingImageFile>> pending;
    std::vector<PageRecord> records;
    // PDF output (and a PDF input's document): pages go to the sink, written at the end.
    bool pdfInput = false;
    std::shared_ptr<pdf::ScannedDocument> document;
    std::shared_ptr<PageSink> sink;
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
            if (!states_[i].pdfInput && OutputKindFor(files[i], options_) == OutputKind::Pdf)
                states_[i].sink = MakeNewPdfSink();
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

        const OutputKind kind = OutputKindFor(*file.input, options_);
        if (job.page == 0 && (kind == OutputKind::Tiff || kind == OutputKind::Pdf) &&
            !CheckTarget(file, OutputPathFor(*file.input, options_)))
            return;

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
        const fs::path picturePath = RemovedPicturePathFor(file, job.page);
        CxImage picture(CXIMAGE_FORMAT_PNG);
        CxImage *const pictureOut = picturePath.empty() ? nullptr : &picture;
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
                                          record.findings.turning, error)) ||
            (!picturePath.empty() &&
             !WriteRemovedPicture(picture, picturePath, options_.overwrite, error))) {
            Fail(file, job.page, error);
            return;
        }
        std::vector<std::string> reasons;
        if (record.findings.guardFlagged)
            reasons.push_back(BandFlagText(cleaning::FlaggedEdgesText(record.findings),
                                           options_.pipeline.settings.maxBandPercent));
        if (record.findings.ink.flagged)
            reasons.push_back(
                InkFlagText(record.findings.ink.keptRuns, record.findings.ink.referenceRuns));
        if (!reasons.empty())
            progress_.PageFlagged(file.input->path.string(), job.page, PageCountOf(file), reasons);
        record.ok = true;
        record.width = result->GetWidth();
        record.height = result->GetHeight();
        record.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        if (std::shared_ptr<PageSink> sink = SinkOf(file))
            SinkPage(file, *sink, job.page, *result, regionOut, record);
        else if (options_.format == OutputKind::Tiff)
            QueueTiffPage(file, job.page, std::move(result), record);
        else
            WritePageFile(file, job.page, *result, record);
    }

    std::shared_ptr<pdf::ScannedDocument> DocumentOf(FileState &file) {
        std::lock_guard<std::mutex> lock(file.mutex);
        return file.document;
    }

    std::shared_ptr<PageSink> SinkOf(FileState &file) {
        std::lock_guard<std::mutex> lock(file.mutex);
        return file.sink;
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
                file.sink = MakePdfDocumentSink(document);
            }
            LearnPageCount(file, job.fileIndex, document->PageCount());
        } else {
            std::lock_guard<std::mutex> lock(file.mutex);
            document = file.document;
        }
        pdf::PageScan scan;
        if (!document || !document->ReadPage(job.page, page, scan, error)) {
            Fail(file, job.page, document ? error : "the document is gone");
            return false;
        }
        record.xDpi = scan.xDpi;
        record.yDpi = scan.yDpi;
        record.kept = !scan.found;
        record.note = scan.note;
        return true;
    }

    void KeepPdfPage(FileState &file, uint32_t page, PageRecord &record,
                     std::chrono::steady_clock::time_point started) {
        record.ok = true;
        record.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        progress_.PageKept(file.input->path.string(), page, PageCountOf(file), record.note);
        std::lock_guard<std::mutex> lock(file.mutex);
        if (AcceptPageLocked(file, record))
            FinishPageLocked(file, true, false);
    }

    void SinkPage(FileState &file, PageSink &sink, uint32_t page, const CxImage &image,
                  const CxImage *removedRegion, const PageRecord &record) {
        std::string error;
        if (stop_.load() || !sink.AddPage(page, image, removedRegion, error)) {
            Fail(file, page, stop_.load() ? "interrupted" : error);
            return;
        }
        std::lock_guard<std::mutex> lock(file.mutex);
        if (AcceptPageLocked(file, record))
            FinishPageLocked(file, true, false);
    }

    // Every page is in the sink: the output is written in one piece.
    void CommitSinkLocked(FileState &file) {
        const fs::path target = OutputPathFor(*file.input, options_);
        std::string error;
        if (stop_.load() || !file.sink->Commit(target, error)) {
            FailLocked(file, 0, stop_.load() ? "interrupted" : error, false);
            return;
        }
        file.sink.reset();
        file.document.reset();
        file.outputs.push_back(target.string());
        ReportFileLocked(file);
    }

    uint32_t PageCountOf(FileState &file) {
        std::lock_guard<std::mutex> lock(file.mutex);
        return std::max<uint32_t>(1, file.pageCount);
    }

    fs::path RemovedPicturePathFor(FileState &file, uint32_t page) {
        if (options_.pipeline.showRemovedDir.empty())
            return {};
        const uint32_t pages = PageCountOf(file);
        return RemovedPicturePath(options_.pipeline.showRemovedDir, *file.input,
                                  pages > 1 ? page + 1 : 0);
    }

    void LearnPageCount(FileState &file, size_t fileIndex, uint32_t pages) {
        {
            std::lock_guard<std::mutex> lock(file.mutex);
            file.pageCount = pages;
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

    // Refuses to write over an input, over anything but a regular file or, without
    // --overwrite, over an existing file; makes the target's folder.
    bool CheckTarget(FileState &file, const fs::path &target) {
        std::error_code ec;
        if (std::string kind = imaging::NonRegularKind(target.string()); !kind.empty()) {
            Fail(file, 0,
                 "will not write " + target.string() + ": it is " + kind + ", not a regular file");
            return false;
        }
        if (fs::exists(target, ec)) {
            if (fs::equivalent(target, file.input->path, ec)) {
                Fail(file, 0, "the output would replace the input: " + target.string());
                return false;
            }
            if (!options_.overwrite) {
                Fail(file, 0, "output exists: " + target.string() + " (use --overwrite)");
                return false;
            }
        }
        std::error_code created;
        const fs::path folder = target.parent_path().empty() ? "." : target.parent_path();
        fs::create_directories(folder, created);
        if (created) {
            Fail(file, 0, "cannot make the folder " + folder.string() + ": " + created.message());
            return false;
        }
        return true;
    }

    void WritePageFile(FileState &file, uint32_t page, const CxImage &image, PageRecord &record) {
        uint32_t pages;
        {
            std::lock_guard<std::mutex> lock(file.mutex);
            pages = file.pageCount;
        }
        fs::path target = OutputPathFor(*file.input, options_, pages > 1 ? page + 1 : 0);
        if (!CheckTarget(file, target))
            return;
        std::string error;
        auto written = std::make_unique<imaging::PendingImageFile>();
        if (stop_.load() ||
            !written->Write(image, target.string(), WriterFormat(options_.format), error,
                            options_.jpegQuality > 0 ? options_.jpegQuality
                                                     : imaging::kDefaultJpegQuality)) {
            Fail(file, page, stop_.load() ? "interrupted" : error);
            return;
        }
        std::lock_guard<std::mutex> lock(file.mutex);
        if (!AcceptPageLocked(file, record))
            return;
        file.pending.emplace(page, std::move(written));
        FinishPageLocked(file, true, false);
    }

    // Every page of the file is written: the pages take their names together, in order.
    void PublishPagesLocked(FileState &file) {
        std::string error;
        std::vector<std::string> published;
        bool ok = !stop_.load();
        if (!ok)
            error = "interrupted";
        for (auto &[page, written] : file.pending) {
            if (!ok)
                break;
            fs::path target =
                OutputPathFor(*file.input, options_, file.pageCount > 1 ? page + 1 : 0);
            ok = written->Publish(error, options_.overwrite);
            if (ok)
                published.push_back(target.string());
        }
        file.pending.clear();
        if (!ok) {
            // Rare (a rename in a folder just written to): take back what appeared.
            for (const auto &name : published)
                std::remove(name.c_str());
            FailLocked(file, 0, error, false);
            return;
        }
        file.outputs = std::move(published);
        file.staleOutputs = StalePageFiles(OutputPathFor(*file.input, options_), file.pageCount);
        if (!file.staleOutputs.empty())
            progress_.Error(QuoteName(file.input->path.string()) + ": " +
                            std::to_string(file.staleOutputs.size()) +
                            " page file(s) of an earlier run left beside its new pages, "
                            "not written by this run: " +
                            QuoteName(file.staleOutputs.front()) +
                            (file.staleOutputs.size() > 1 ? " ..." : ""));
        ReportFileLocked(file);
    }

    void QueueTiffPage(FileState &file, uint32_t page, std::unique_ptr<CxImage> image,
                       const PageRecord &record) {
        std::unique_lock<std::mutex> lock(file.mutex);
        if (!AcceptPageLocked(file, record))
            return;
        file.waiting.emplace(page, std::move(image));
        AdjustWaiting(+1);
        if (file.writerBusy)
            return;
        file.writerBusy = true;
        // This thread appends every page that is next in line, including ones that other
        // workers leave while it writes.
        for (;;) {
            auto next = file.waiting.find(file.nextToWrite);
            if (file.failed || next == file.waiting.end())
                break;
            std::unique_ptr<CxImage> current = std::move(next->second);
            file.waiting.erase(next);
            uint32_t index = file.nextToWrite;
            lock.unlock();
            std::string error;
            bool ok = AppendTiffPage(file, *current, error);
            current.reset();
            AdjustWaiting(-1);
            lock.lock();
            if (!ok) {
                FailLocked(file, index, error);
                break;
            }
            ++file.nextToWrite;
            FinishPageLocked(file, true, false);
            if (file.nextToWrite == file.pageCount) {
                std::string commitError;
                if (stop_.load() || !file.tiff->Commit(commitError, options_.overwrite)) {
                    FailLocked(file, index, stop_.load() ? "interrupted" : commitError, false);
                    break;
                }
                file.outputs.push_back(OutputPathFor(*file.input, options_).string());
                file.tiff.reset();
                ReportFileLocked(file);
            }
        }
        if (file.failed)
            file.tiff.reset(); // removes the temporary file
        file.writerBusy = false;
    }

    // Called without the file's lock: only the thread holding writerBusy gets here.
    bool AppendTiffPage(FileState &file, const CxImage &image, std::string &error) {
        if (!file.tiff) {
            file.tiff = std::make_unique<imaging::MultiPageTiffWriter>();
            if (!file.tiff->Open(OutputPathFor(*file.input, options_).string(), error))
                return false;
        }
        return file.tiff->AddPage(image, error);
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

    // `countPage`: the failing page has not been counted as finished yet.
    void FailLocked(FileState &file, uint32_t page, const std::string &text,
                    bool countPage = true) {
        if (!file.failed) {
            file.failed = true;
            file.error =
                file.pageCount > 1 ? "page " + std::to_string(page + 1) + ": " + text : text;
            progress_.Error(QuoteName(file.input->path.string()) + ": " + file.error);
            // The thread that is appending a page owns the writer until it takes the lock
            // again; it drops the output then (see QueueTiffPage).
            if (!file.writerBusy)
                file.tiff.reset();
            file.pending.clear(); // their temporary files go with them
            file.sink.reset();
            file.document.reset();
            // Pages already waiting for this output will never be written.
            if (!file.waiting.empty()) {
                AdjustWaiting(-static_cast<int>(file.waiting.size()));
                for (size_t i = 0; i < file.waiting.size(); ++i)
                    FinishPageLocked(file, false, true);
                file.waiting.clear();
            }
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
        if (!file.failed && file.pagesFinished == std::max<uint32_t>(1, file.pageCount)) {
            if (file.sink)
                CommitSinkLocked(file);
            else if (options_.format != OutputKind::Tiff)
                PublishPagesLocked(file);
        }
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
            if (file.tiff) { // never committed: interrupted before the last page
                file.tiff->Abort();
                file.outputs.clear();
            }
            file.pending.clear();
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
    size_t waitingPages_ = 0; // cleaned pages held for an in-order TIFF output
};

} // namespace

BatchResult RunBatch(const std::vector<InputFile> &files, const CleanOptions &options,
                     unsigned jobs, ProgressDisplay &progress, const std::atomic<bool> &stop) {
    Batch batch(files, options, std::max(1u, jobs), progress, stop);
    return batch.Run();
}

} // namespace cli
