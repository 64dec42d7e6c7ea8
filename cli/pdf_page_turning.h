// Turning the pages of a PDF input (--deskew, --rotate auto) without moving anything off
// the scan: a page that shows text (an OCR layer) is not straightened unless the user
// forces it, since its words would stay where the tilted ink was; a page stood upright is
// turned by its /Rotate, its scan's pixels kept in their rows, so that the scan, the
// text and the annotations turn together; with colours kept the scan's own bytes stay, so
// it is not straightened either.
#ifndef TRIMORA_CLI_PDF_PAGE_TURNING_H
#define TRIMORA_CLI_PDF_PAGE_TURNING_H

#include <cstdint>
#include <string>

#include "page_pipeline.h"
#include "scanned_document.h"
#include "ximage.h"

namespace cli {

// Holds the page back from straightening where that would break it. False, with the
// reason, when the page cannot be read.
bool SettingsForPdfPage(pdf::ScannedDocument &document, uint32_t page, bool keepColour,
                        cleaning::TurningSettings &turning, std::string &error);

// After the steps: turns the cleaned page (and the removed region, when there is one) back
// into the rows of the scan it replaces, and shows it upright through the page's /Rotate.
// A page whose scan is placed so that it cannot be turned that way keeps its view, and the
// findings say why. False when memory runs out.
bool TurnPdfPageBack(pdf::ScannedDocument &document, uint32_t page, CxImage &cleaned,
                     CxImage *region, cleaning::TurningFindings &turning, std::string &error);

} // namespace cli

#endif
