// Turning a page straight and upright before the border steps (--rotate auto, --deskew):
// a page lying on its side or upside down is first stood upright by quarter turns, then
// the tilt of its text lines is taken out, so that the bands along its edges run straight
// too. A page whose orientation is unclear keeps it; a page without clear text lines (a
// picture, a blank page) keeps its tilt. Both are off unless asked for, and a page that
// is not turned is left exactly as it was.
#ifndef TRIMORA_CLEANING_PAGE_TURNING_H
#define TRIMORA_CLEANING_PAGE_TURNING_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "binarise.h"
#include "ximage.h"

namespace cleaning {

enum class DeskewMode {
    Off,
    On,
    Force, // also where the caller holds the page back (a PDF page's text layer)
};

enum class RotateMode { Off, Auto };

struct TurningSettings {
    DeskewMode deskew = DeskewMode::Off;
    RotateMode rotate = RotateMode::Off;
    // Why this page may not be straightened, when the caller knows a reason (a PDF page
    // whose text layer would no longer lie on its ink); only DeskewMode::Force overrides it.
    std::string deskewHeldBack;
};

// What was done, for the report and the picture of what was removed.
struct TurningFindings {
    bool deskewAsked = false;
    bool deskewed = false;
    bool skewMeasured = false;
    double angle = 0;                  // degrees the page was (or would have been) turned clockwise
    double confidence = 0;             // of the tilt found
    std::string deskewNote;            // why the page was not straightened
    uint64_t clearedBeforeTurning = 0; // dark pixels of bands along the frame, taken first
    bool rotateAsked = false;
    int quarterTurns = 0; // clockwise quarter turns applied
    double upConfidence = 0;
    double leftConfidence = 0;
    // Tesseract's view, when Leptonica's was unclear and tesseract was asked.
    bool osdAsked = false;
    int osdQuarterTurns = 0;
    double osdConfidence = 0;
    std::string rotateNote; // why the page was not turned
};

// Work done on a page just before it is straightened (see ClearFrameBands); false with a
// message on failure.
using BeforeStraightening = std::function<bool(CxImage &page, std::string &error)>;

// Turns `page` as `settings` ask. The tilt and the orientation are told from the page in
// black and white by `threshold` (a 1-bit page as it is). `beforeStraightening`, when
// given, runs on the page before a turn that moves its corners further than the border
// library's least reach from an edge. False
// with a message when memory runs out.
bool TurnPage(CxImage &page, const TurningSettings &settings, const ThresholdSettings &threshold,
              TurningFindings &findings, std::string &error,
              const BeforeStraightening &beforeStraightening = {});

// What was done, a line for each of the two asked for, for the picture of what was
// removed ("turned 90 deg clockwise", "straightened by 3.20 deg clockwise").
std::vector<std::string> TurningCaption(const TurningFindings &findings);

} // namespace cleaning

#endif
