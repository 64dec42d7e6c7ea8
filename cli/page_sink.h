// Where one input's cleaned pages go, behind one small interface so that the worker pool
// knows no output format and places no file: pages are handed over as they are finished
// (from any worker, in any order), and the output takes its name once every page is in.
// A sink destroyed before its commit leaves nothing behind. The kinds live in sinks/.
#ifndef TRIMORA_CLI_PAGE_SINK_H
#define TRIMORA_CLI_PAGE_SINK_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clean_options.h"
#include "input_collector.h"
#include "ximage.h"

namespace pdf {
class ScannedDocument;
}

namespace cli {

// Why a sink could not take a page or place its output, and the page concerned: a sink
// that writes its pages in order may fail on an earlier page than the one just given.
struct SinkFailure {
    uint32_t page = 0;
    std::string reason;
    // The failure is the whole output's (writing or placing the document), not one page's:
    // the message then names no page.
    bool wholeFile = false;
};

// What a commit placed.
struct PlacedOutput {
    std::vector<std::string> files; // in page order
    // Page files of an earlier run found under this output's names and not written by this
    // run (a document that has fewer pages now): left as they are, for the user to see.
    std::vector<std::string> staleFiles;
};

class PageSink {
  public:
    virtual ~PageSink() = default;
    // Takes page `page` (0-based): the cleaned page, or for the pictures of what was
    // removed, the picture. With colour kept, `removedRegion` is what the steps removed
    // (1 bit, black = removed), for outputs that keep the scan and paint the region over
    // it. Thread-safe.
    virtual bool AddPage(uint32_t page, std::unique_ptr<CxImage> image,
                         const CxImage *removedRegion, SinkFailure &failure) = 0;
    // Every page was given: the output takes its name, or all its names together.
    virtual bool Commit(PlacedOutput &placed, SinkFailure &failure) = 0;
};

// Told +n and -n as a sink starts and stops holding cleaned pages that wait for their
// turn, so that the worker pool starts no new page while too many wait in memory.
using HeldPagesCounter = std::function<void(int)>;

// The output of `input`, once its page count is known: the PDF input itself (`document`),
// a new PDF, a multi-page TIFF, or one file per page, as the options ask.
std::unique_ptr<PageSink> MakeOutputSink(const InputFile &input, const CleanOptions &options,
                                         uint32_t pages,
                                         std::shared_ptr<pdf::ScannedDocument> document,
                                         const HeldPagesCounter &held);
// The --show-removed pictures of `input`; null when none are asked for.
std::unique_ptr<PageSink> MakePictureSinkFor(const InputFile &input, const CleanOptions &options,
                                             uint32_t pages);

} // namespace cli

#endif
