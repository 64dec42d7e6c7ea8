// A scanned PDF as a container of page images (qpdf): each page's scan is found and
// decoded through the imaging layer's codecs, replaced by its cleaned version, and the
// document written back with everything else in it as it was. Safe to use from several
// threads: qpdf's objects are reached under one lock, decoding and encoding run outside it.
#ifndef TRIMORA_PDF_SCANNED_DOCUMENT_H
#define TRIMORA_PDF_SCANNED_DOCUMENT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ximage.h"

namespace pdf {

// What a page gave.
struct PageScan {
    bool found = false; // the scan was decoded into the image
    std::string note;   // when not found: why the page is left as it is
    // The scan's resolution: its pixels over its placed size on the page.
    double xDpi = 0;
    double yDpi = 0;
};

class ScannedDocument {
  public:
    ~ScannedDocument();
    ScannedDocument(const ScannedDocument &) = delete;
    ScannedDocument &operator=(const ScannedDocument &) = delete;

    // Opens a file, repairing it as PDF readers do. Nothing for a file qpdf cannot read
    // (with qpdf's reason) and for an encrypted file (with how to decrypt it: protection is
    // never stripped here).
    static std::unique_ptr<ScannedDocument> Open(const std::string &path, std::string &error);
    static std::unique_ptr<ScannedDocument> OpenMemory(const uint8_t *data, size_t size,
                                                       std::string &error);

    uint32_t PageCount() const;

    // Finds the page's scan and decodes it into `image` (obeying its pixel limit), stating
    // its resolution. A page without one usable scan is not an error: `found` is false and
    // the note says why (a kind of image that is not supported among them). False, with the
    // reason, for a damaged document or a scan whose data is broken or cut short.
    bool ReadPage(uint32_t page, CxImage &image, PageScan &scan, std::string &error);

    // Puts the cleaned 1-bit page in place of the page's scan, as CCITT Group 4.
    bool ReplacePage(uint32_t page, const CxImage &cleaned, std::string &error);

    // Colour kept: leaves the page's scan untouched and paints `region` (1 bit, black =
    // what the steps removed) over it in `colour`, as a Group 4 stencil mask placed exactly
    // where the scan is.
    bool PaintRegion(uint32_t page, const CxImage &region, RGBQUAD colour, std::string &error);

    // Writes the whole document to `file`.
    bool Write(std::FILE *file, std::string &error);

    struct State; // qpdf's objects, kept out of this header

  private:
    explicit ScannedDocument(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace pdf

#endif
