// Turning the pages of a PDF input; see pdf_page_turning.h.
#include "pdf_page_turning.h"

#include "image_orientation.h"

namespace cli {

namespace {

// The lossless quarter turns of the imaging layer, by the orientation codes of TIFF and
// EXIF: 6 turns clockwise, 3 half round, 8 anticlockwise.
bool TurnAnticlockwise(CxImage &image, int quarterTurns) {
    static constexpr uint16_t kUndo[4] = {1, 8, 3, 6};
    image.SetOrientation(kUndo[quarterTurns % 4]);
    return imaging::ApplyOrientation(image);
}

} // namespace

bool SettingsForPdfPage(pdf::ScannedDocument &document, uint32_t page, bool keepColour,
                        cleaning::TurningSettings &turning, std::string &error) {
    if (turning.deskew == cleaning::DeskewMode::Off)
        return true;
    if (keepColour) {
        // Even forced: the white stencil is drawn over the scan as it lies.
        turning.deskew = cleaning::DeskewMode::On;
        turning.deskewHeldBack = "colours kept in a PDF leave its scan as it is";
        return true;
    }
    if (turning.deskew == cleaning::DeskewMode::Force)
        return true;
    bool showsText = false;
    if (!document.PageShowsText(page, showsText, error))
        return false;
    if (showsText)
        turning.deskewHeldBack = "the page has a text layer, whose words would no longer lie "
                                 "on their ink (--deskew=force straightens it anyway)";
    return true;
}

bool TurnPdfPageBack(pdf::ScannedDocument &document, uint32_t page, CxImage &cleaned,
                     CxImage *region, cleaning::TurningFindings &turning, std::string &error) {
    const int quarterTurns = turning.quarterTurns;
    if (quarterTurns == 0)
        return true;
    if (!TurnAnticlockwise(cleaned, quarterTurns) ||
        (region != nullptr && !TurnAnticlockwise(*region, quarterTurns))) {
        error = "out of memory while turning the page";
        return false;
    }
    std::string reason;
    if (!document.ShowScanTurned(page, quarterTurns, reason)) {
        turning.quarterTurns = 0;
        turning.rotateNote = reason;
    }
    return true;
}

} // namespace cli
