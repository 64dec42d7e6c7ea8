// The pages of a document opened from a file with more than one page of its own: every
// page of a multi-page TIFF, every page of a scanned PDF. A page is read when it is
// shown, so a long document costs one page's memory.
#ifndef TRIMORA_VIEWER_PAGE_SOURCE_H
#define TRIMORA_VIEWER_PAGE_SOURCE_H

#include <cstdint>
#include <memory>
#include <string>

#include "ximage.h"

struct DocumentPage {
    // What the window shows and printing prints, at the page's resolution.
    std::unique_ptr<CxImage> shown;
    // The image the processing commands work on when it is not `shown`: a PDF page's
    // scan as the batch tool finds it. Null: they work on `shown`.
    std::unique_ptr<CxImage> scan;
    // False when the page can be shown but not worked on (its scan is damaged); `problem`
    // then says why.
    bool workable = true;
    std::string problem;
};

class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual uint32_t PageCount() const = 0;
    // Reads page `page` (from 0). False, with the reason, when it cannot be shown at all.
    virtual bool ReadPage(uint32_t page, DocumentPage &out, std::string &error) = 0;
    // A PDF names its pages even when it has only one.
    virtual bool IsPdf() const { return false; }
};

// The pages of a TIFF of `pageCount` pages, read through the imaging layer as the batch
// tool reads them (`imageType` as the file's extension names it).
std::unique_ptr<PageSource> OpenTiffPages(const std::string &path, uint32_t imageType,
                                          uint32_t pageCount);

// A scanned PDF: each page drawn by Poppler at the resolution of its scan (150 dpi for a
// page with none), and worked on through the scan that platform/pdf finds, the same image
// the batch tool cleans. Null, with the batch tool's reason, for a file it refuses
// (encrypted, damaged beyond repair).
std::unique_ptr<PageSource> OpenPdfPages(const std::string &path, std::string &error);

// Whether the file begins as a PDF does, whatever its name.
bool IsPdfFile(const std::string &path);

#endif
