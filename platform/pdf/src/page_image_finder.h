// Which image on a page is its scan: the content stream is walked with its graphics state
// (q, Q, cm) so that each image XObject drawn (Do) is known with the matrix it is placed
// by, and the page's scan is the one image that covers nearly the whole page.
#ifndef TRIMORA_PDF_PAGE_IMAGE_FINDER_H
#define TRIMORA_PDF_PAGE_IMAGE_FINDER_H

#include <array>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdf {

struct PlacedImage {
    QPDFObjectHandle image; // the image XObject's stream
    // The placed length, in points, of the image's width and of its height: the lengths of
    // the matrix's two axes (the image's unit square is mapped by the matrix).
    double placedWidth = 0;
    double placedHeight = 0;
    std::array<double, 6> matrix{}; // the whole placement, [a b c d e f]
};

struct ScanSearch {
    bool found = false;
    PlacedImage scan;
    std::string note; // why the page has no scan to clean, when not found
    // When not found: the page is a scan all the same (split into strips, layered, under a
    // mask, an inline image, inside a form), which is not cleaned, as against a page that
    // holds no scan at all (text, vector art, small pictures).
    bool holdsScan = false;
};

// Finds the page's scan. Throws what qpdf throws on a broken content stream.
ScanSearch FindScannedImage(QPDFPageObjectHelper &page);

} // namespace pdf

#endif
