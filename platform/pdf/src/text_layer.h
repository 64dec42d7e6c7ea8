// Whether a page carries text: a text layer laid over its scan by OCR (often invisible,
// in the page's content or in a form it draws), or any other shown text. Words placed over
// a scan stay where they are when the scan's pixels are turned, so a page with text must
// not be straightened under them.
#ifndef TRIMORA_PDF_TEXT_LAYER_H
#define TRIMORA_PDF_TEXT_LAYER_H

#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdf {

// True when the page's content, or a form XObject it draws (to a few levels), shows text.
// Throws what qpdf throws on a broken content stream.
bool PageShowsText(QPDFPageObjectHelper &page);

} // namespace pdf

#endif
