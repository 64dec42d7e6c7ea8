// The page steps around the border library; see page_pipeline.h.
#include "page_pipeline.h"

#include <utility>

#include "border_finishing.h"
#include "colour_kept.h"
#include "content_restoring.h"
#include "detached_content.h"
#include "edge_letters.h"
#include "margins.h"
#include "picture_caption.h"
#include "pix_bridge.h"
#include "removed_picture.h"

namespace cleaning {

namespace {

bool OutOfMemory(std::string &error) {
    error = "out of memory while finishing the page";
    return false;
}

// The sheet and its margins, after the border steps and their guard: what lies outside the
// page's sheet and the junk in its margins go.
bool RunSheetSteps(PageOverview &overview, PIX *before, PIX *after, bool shadowGrain,
                   PageFindings &findings) {
    if (!overview.grey)
        overview = OverviewOfDark(before);
    SheetOutcome sheet = ClearOutsideSheet(overview, after);
    if (sheet.failed)
        return false;
    MarginsOutcome margins = CleanMargins(after, shadowGrain);
    if (margins.failed)
        return false;
    findings.sheetRan = true;
    findings.sheetFound = sheet.found;
    findings.sheetRemoved = sheet.removed;
    findings.sheetFlagged = sheet.flagged;
    findings.marginsRemoved = margins.removed;
    const int width = pixGetWidth(after), height = pixGetHeight(after);
    findings.sheetOutline =
        sheet.found && !sheet.outline.empty()
            ? sheet.outline
            : std::vector<OutlinePoint>{{0, 0}, {width, 0}, {width, height}, {0, height}};
    return true;
}

} // namespace

std::string FlaggedEdgesText(const PageFindings &findings) {
    std::string text;
    for (Edge edge : kEdges)
        if (findings.guardEdges[edge])
            text += (text.empty() ? "" : ", ") + std::string(kEdgeNames[edge]);
    return text.empty() ? "inside the page" : text;
}

bool RunPagePipeline(CxImage &page, const PipelineSettings &settings, int dpiOverride,
                     CxImage *removedPicture, CxImage &result, PageStatistics &statistics,
                     PageFindings &findings, std::string &error, DarkPictures *pictures) {
    findings = PageFindings{};
    // A band along the image's frame would be turned askew with the page and off its edge:
    // what the steps take from the page as it lies goes first.
    const BeforeStraightening clearFrame = [&](CxImage &lying, std::string &e) {
        return ClearFrameBands(lying, settings, findings.turning.clearedBeforeTurning, e);
    };
    if (!TurnPage(page, settings.turning, settings.threshold, findings.turning, error, clearFrame))
        return false;
    InkReference reference;
    PageOverview overview;
    const bool sheetSteps = settings.sheet && !settings.peelOnly;
    if (!ReduceToOneBit(page, settings.threshold, error, &reference,
                        sheetSteps ? &overview : nullptr) ||
        !RemoveBordersWithLibrary(page, result, error))
        return false;
    if (!settings.peelOnly || removedPicture != nullptr || pictures != nullptr) {
        SilenceLeptonica();
        PixPtr before = DarkPixelsOf(page);
        PixPtr after = DarkPixelsOf(result);
        if (!before || !after)
            return OutOfMemory(error);
        findings.peeledBand = WhiteBands(after.get());
        const uint64_t darkBefore = DarkPixelCount(before.get());
        findings.peelingRemoved = darkBefore - DarkPixelCount(after.get());
        if (!settings.peelOnly) {
            const PerEdge<uint32_t> limit =
                BandLimits(page.GetWidth(), page.GetHeight(), settings.maxBandPercent);
            FinishingOutcome finishing = FinishBorders(before.get(), after.get(), limit);
            if (finishing.failed)
                return OutOfMemory(error);
            RestoringOutcome restoring = RestoreContent(before.get(), after.get(), limit);
            if (restoring.failed)
                return OutOfMemory(error);
            DetachedOutcome detached = RestoreDetachedContent(before.get(), after.get());
            if (detached.failed)
                return OutOfMemory(error);
            EdgeLettersOutcome edgeLetters =
                RestoreEdgeLetters(before.get(), after.get(), kLibraryFrame);
            if (edgeLetters.failed)
                return OutOfMemory(error);
            GuardOutcome guard = GuardContent(before.get(), after.get(), limit);
            findings.finishingRan = true;
            findings.finishedReach = finishing.reach;
            findings.finishingRemoved = finishing.removed;
            findings.contentRestored =
                restoring.restored + detached.restored + edgeLetters.restored;
            findings.guardRestored = guard.restored;
            findings.guardFlagged = guard.flagged;
            findings.guardEdges = guard.edges;
            if (sheetSteps &&
                !RunSheetSteps(overview, before.get(), after.get(), settings.shadowGrain, findings))
                return OutOfMemory(error);
            if (!StoreDarkPixels(after.get(), result))
                return OutOfMemory(error);
            // The statistics from the pictures at hand; a second look at the pixels
            // (MeasurePage) would cost as much as the finishing itself.
            const PerEdge<uint32_t> white = WhiteBands(after.get());
            // The content's box: the page less its white frame.
            if (findings.sheetRan && white[kTop] < page.GetHeight())
                findings.content = {
                    static_cast<int>(white[kLeft]), static_cast<int>(white[kTop]),
                    static_cast<int>(page.GetWidth() - white[kLeft] - white[kRight]),
                    static_cast<int>(page.GetHeight() - white[kTop] - white[kBottom])};
            statistics.blankTop = white[kTop];
            statistics.blankBottom = white[kBottom];
            statistics.blankLeft = white[kLeft];
            statistics.blankRight = white[kRight];
            statistics.pixelsCleared = darkBefore - DarkPixelCount(after.get());
        }
        if (removedPicture != nullptr &&
            (!DrawRemovedPicture(before.get(), after.get(), *removedPicture) ||
             (findings.sheetRan && !DrawSheetAndContent(findings.sheetOutline, findings.content,
                                                        page.GetWidth(), *removedPicture)) ||
             !CaptionPicture(*removedPicture, TurningCaption(findings.turning)))) {
            error = "out of memory while drawing the removed-pixel picture";
            return false;
        }
        // After every step: `after` is the page as written.
        if (reference.central)
            findings.ink = GuardInk(reference, after.get());
        if (pictures != nullptr) {
            pictures->before = std::move(before);
            pictures->after = std::move(after);
        }
    } else if (reference.central) {
        SilenceLeptonica();
        PixPtr written = DarkPixelsOf(result);
        if (!written)
            return OutOfMemory(error);
        findings.ink = GuardInk(reference, written.get());
    }
    CarryResolution(page, result, dpiOverride);
    if (!findings.finishingRan) {
        // The library's result alone: what it cleared is all that went.
        statistics = MeasurePage(page, result);
        findings.peelingRemoved = statistics.pixelsCleared;
        findings.peeledBand = {statistics.blankTop, statistics.blankBottom, statistics.blankLeft,
                               statistics.blankRight};
    }
    return true;
}

} // namespace cleaning
