// A scanned PDF as a container of page images (qpdf): each page's scan is found and
// decoded through the imaging layer's codecs, replaced by its cleaned version, and the
// document written back with everything else in it as it was. Safe to use from several
// threads: qpdf's objects are reached under one lock, decoding and encoding run outside it.
#ifndef TRIMORA_PDF_SCANNED_DOCUMENT_H
#define TRIMORA_PDF_SCANNED_DOCUMENT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "ximage.h"

namespace pdf {

// What a page gave.
struct PageScan {
    bool found = false; // the scan was decoded into the image
    std::string note;   // when not found: why the page is left as it is
    // When not found: a scan is on the page but cannot be read here (a colour space or a
    // filter not supported, strips, layers, a mask), as against a page with no scan at all.
    bool unreadable = false;
    // The page draws the same image as the earlier page named here (0-based), which is its
    // one owner: the first page, in page order, whose scan it is. Without `evenShared`
    // the image is cleaned there and not read here (`found` is false).
    std::optional<uint32_t> sameAsPage;
    // The image's filters as its dictionary names them ("/FlateDecode /DCTDecode", or
    // "no filter"), once the page's scan was found.
    std::string encoding;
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
    // reason, for a damaged document or a scan whose data does not decode whole and without
    // error (cut short, a bad code, corrupt data a codec guessed its way over).
    // An image that several pages draw is cleaned on its owner page (see `sameAsPage`),
    // whichever order the pages are read in; `evenShared` decodes it on the others too,
    // for a caller that only looks (such a page can then not be replaced).
    bool ReadPage(uint32_t page, CxImage &image, PageScan &scan, std::string &error,
                  bool evenShared = false);

    // Puts the cleaned 1-bit page in place of the page's scan, as CCITT Group 4.
    bool ReplacePage(uint32_t page, const CxImage &cleaned, std::string &error);

    // Colour kept: leaves the page's scan untouched and paints `region` (1 bit, black =
    // what the steps removed) over it in `colour`, as a Group 4 stencil mask placed exactly
    // where the scan is, on this page and on every page that draws the same image.
    bool PaintRegion(uint32_t page, const CxImage &region, RGBQUAD colour, std::string &error);

    // Whether the page shows text (an OCR text layer, say), whose words would no longer lie
    // on the ink of a scan turned under them. False, with the reason, for a broken page.
    bool PageShowsText(uint32_t page, bool &shows, std::string &error);

    // Sets the page's /Rotate so that its scan, whose pixels are kept as ReadPage gave
    // them, is shown turned clockwise by `quarterTurns` from its rows as stored: the
    // page, its text and its annotations turn together. False, with the reason, when the
    // scan is placed mirrored or at an angle that is no quarter turn.
    bool ShowScanTurned(uint32_t page, int quarterTurns, std::string &error);

    // Writes the whole document to `file`.
    bool Write(std::FILE *file, std::string &error);

    struct State; // qpdf's objects, kept out of this header

  private:
    explicit ScannedDocument(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace pdf

#endif
