// Turning a page straight and upright; see page_turning.h.
#include "page_turning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "deskew.h"
#include "image_orientation.h"
#include "orientation.h"
#include "pix_bridge.h"
#include "tesseract_orientation.h"

namespace cleaning {

namespace {

bool OutOfMemory(std::string &error) {
    error = "out of memory while turning the page";
    return false;
}

// The page's dark pixels as the border steps will see them, for the measures only.
PixPtr DarkForMeasures(const CxImage &page, const ThresholdSettings &threshold,
                       std::string &error) {
    if (page.GetBpp() == 1)
        return DarkPixelsOf(page);
    CxImage copy;
    if (!copy.Copy(page) || !ReduceToOneBit(copy, threshold, error))
        return nullptr;
    return DarkPixelsOf(copy);
}

// Quarter turns done by the imaging layer's own lossless turn, as for a file's stated
// orientation (the codes TIFF and EXIF use).
bool TurnByQuarters(CxImage &page, int quarterTurns) {
    static constexpr uint16_t kOrientationCodes[4] = {1, 6, 3, 8};
    page.SetOrientation(kOrientationCodes[quarterTurns % 4]);
    return imaging::ApplyOrientation(page);
}

// The border library clears at least this many lines from each edge, whatever lies there,
// and goes on while they are mostly dark.
constexpr double kLeastPeel = 15;

// Whether turning the page by `degrees` moves its corners further than the peeling's least
// reach: only then can a band that ran along the image's frame come loose from the edge.
bool CarriesBandsOffTheEdge(const CxImage &page, double degrees) {
    const double half = std::max(page.GetWidth(), page.GetHeight()) / 2.0;
    return half * std::sin(std::fabs(degrees) * std::acos(-1.0) / 180) > kLeastPeel;
}

std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

bool TurnPage(CxImage &page, const TurningSettings &settings, const ThresholdSettings &threshold,
              TurningFindings &findings, std::string &error,
              const BeforeStraightening &beforeStraightening) {
    findings = TurningFindings{};
    findings.deskewAsked = settings.deskew != DeskewMode::Off;
    findings.rotateAsked = settings.rotate == RotateMode::Auto;
    bool mayDeskew = findings.deskewAsked;
    if (mayDeskew && settings.deskew != DeskewMode::Force && !settings.deskewHeldBack.empty()) {
        mayDeskew = false;
        findings.deskewNote = settings.deskewHeldBack;
    }
    if (!findings.rotateAsked && !mayDeskew)
        return true;
    SilenceLeptonica();
    PixPtr dark = DarkForMeasures(page, threshold, error);
    if (!dark)
        return error.empty() ? OutOfMemory(error) : false;

    SkewEstimate skew;
    bool skewKnown = false;
    if (findings.rotateAsked) {
        const OrientationEstimate orientation = FindTextOrientation(dark.get());
        findings.upConfidence = orientation.upConfidence;
        findings.leftConfidence = orientation.leftConfidence;
        int quarterTurns = orientation.quarterTurns;
        bool clear = orientation.clear;
        if (!clear) {
            // Where Leptonica cannot tell, tesseract may (black letter, small type).
            const OsdEstimate osd = FindOrientationByTesseract(page, dark.get());
            findings.osdAsked = osd.asked;
            findings.osdQuarterTurns = osd.quarterTurns;
            findings.osdConfidence = osd.confidence;
            clear = osd.clear;
            quarterTurns = osd.quarterTurns;
        }
        if (!clear) {
            findings.rotateNote = "orientation unclear";
        } else if (quarterTurns != 0) {
            PixPtr turned = QuarterTurned(dark.get(), quarterTurns);
            if (!turned || !TurnByQuarters(page, quarterTurns))
                return OutOfMemory(error);
            dark = std::move(turned);
            findings.quarterTurns = quarterTurns;
        } else if (orientation.clear && orientation.skew.confidence > 0) {
            skew = orientation.skew;
            skewKnown = true;
        }
    }
    if (!mayDeskew)
        return true;
    if (!skewKnown)
        skew = FindTextSkew(dark.get());
    findings.skewMeasured = true;
    findings.angle = skew.angle;
    findings.confidence = skew.confidence;
    if (!skew.clear) {
        findings.deskewNote = "no clear text lines";
        return true;
    }
    if (!TurnMovesPixels(page.GetWidth(), page.GetHeight(), skew.angle)) {
        findings.deskewNote = "straight already";
        return true;
    }
    if (beforeStraightening && CarriesBandsOffTheEdge(page, skew.angle) &&
        !beforeStraightening(page, error))
        return false;
    if (!TurnPageBy(page, skew.angle))
        return OutOfMemory(error);
    findings.deskewed = true;
    return true;
}

std::vector<std::string> TurningCaption(const TurningFindings &findings) {
    std::vector<std::string> lines;
    if (findings.rotateAsked) {
        static const char *kTurns[4] = {"upright", "turned 90 deg clockwise", "turned 180 deg",
                                        "turned 90 deg anticlockwise"};
        lines.push_back(findings.rotateNote.empty() ? kTurns[findings.quarterTurns % 4]
                                                    : "not turned: " + findings.rotateNote);
    }
    if (findings.deskewAsked) {
        if (findings.deskewed) {
            lines.push_back("straightened by " + Degrees(findings.angle) + " deg clockwise");
            if (findings.clearedBeforeTurning > 0)
                lines.push_back("and " + std::to_string(findings.clearedBeforeTurning) +
                                " dark pixels of bands taken before");
        } else if (findings.skewMeasured && findings.deskewNote == "straight already")
            lines.push_back("straight (" + Degrees(findings.angle) + " deg)");
        else
            lines.push_back("not straightened: " + findings.deskewNote);
    }
    return lines;
}

} // namespace cleaning
