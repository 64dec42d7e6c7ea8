// Where one input's cleaned pages go, behind one small interface so that the worker pool
// knows no output format: pages are handed over as they are finished (from any worker, in
// any order), and the output is written in one piece once every page is in. A sink
// destroyed before its commit leaves nothing behind.
#ifndef TRIMORA_CLI_PAGE_SINK_H
#define TRIMORA_CLI_PAGE_SINK_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ximage.h"

namespace pdf {
class ScannedDocument;
}

namespace cli {

class PageSink {
  public:
    virtual ~PageSink() = default;
    // Takes the cleaned page `page` (0-based). With colour kept, `removedRegion` is what the
    // steps removed (1 bit, black = removed), for outputs that keep the scan and paint the
    // region over it; `cleaned` is then the page in its own colours. Thread-safe.
    virtual bool AddPage(uint32_t page, const CxImage &cleaned, const CxImage *removedRegion,
                         std::string &error) = 0;
    // Writes the output to a temporary file beside `target`, which takes its name only
    // when complete. `replace`: an existing regular file of that name may be replaced;
    // otherwise a file there, even one that appeared while the output was written, is
    // kept and the commit fails.
    virtual bool Commit(const std::filesystem::path &target, bool replace, std::string &error) = 0;
};

// The PDF input itself, each page's scan replaced by its cleaned page; pages never given
// stay as they are.
std::unique_ptr<PageSink> MakePdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document);
// A new PDF, one Group 4 page per cleaned page, at the page's physical size.
std::unique_ptr<PageSink> MakeNewPdfSink();

} // namespace cli

#endif
