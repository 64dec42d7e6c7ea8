// A cleaned page's entry in the JSON report; see findings_json.h.
#include "findings_json.h"

#include <cstdio>

namespace cleaning {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Quoted(const std::string &text) {
    // The notes are this program's own plain ASCII texts.
    return "\"" + text + "\"";
}

std::string TurningJson(const TurningFindings &turning) {
    std::string out;
    if (turning.rotateAsked) {
        out += ", \"rotation\": {\"degrees\": " + std::to_string(90 * turning.quarterTurns);
        out += ", \"up_confidence\": " + Number(turning.upConfidence);
        out += ", \"left_confidence\": " + Number(turning.leftConfidence);
        if (turning.osdAsked) {
            out += ", \"tesseract\": {\"degrees\": " + std::to_string(90 * turning.osdQuarterTurns);
            out += ", \"confidence\": " + Number(turning.osdConfidence) + "}";
        }
        if (!turning.rotateNote.empty())
            out += ", \"note\": " + Quoted(turning.rotateNote);
        out += "}";
    }
    if (turning.deskewAsked) {
        out += ", \"deskew\": {\"turned\": ";
        out += turning.deskewed ? "true" : "false";
        if (turning.skewMeasured) {
            out += ", \"angle\": " + Number(turning.angle);
            out += ", \"confidence\": " + Number(turning.confidence);
        }
        if (turning.deskewed)
            out += ", \"removed_before_turning\": " + std::to_string(turning.clearedBeforeTurning);
        if (!turning.deskewNote.empty())
            out += ", \"note\": " + Quoted(turning.deskewNote);
        out += "}";
    }
    return out;
}

} // namespace

std::string FindingsJson(const PageFindings &findings) {
    std::string out = ", \"bands\": {";
    for (Edge edge : kEdges) {
        out += edge == kTop ? "\"" : ", \"";
        out += kEdgeNames[edge];
        out += "\": {\"peeled\": " + std::to_string(findings.peeledBand[edge]);
        out += ", \"finished\": " + std::to_string(findings.finishedReach[edge]) + "}";
    }
    out += "}, \"removed\": {\"peeling\": " + std::to_string(findings.peelingRemoved);
    out += ", \"finishing\": " + std::to_string(findings.finishingRemoved);
    out += ", \"restored_to_content\": " + std::to_string(findings.contentRestored);
    out += ", \"restored_by_guard\": " + std::to_string(findings.guardRestored);
    if (findings.sheetRan) {
        out += ", \"outside_sheet\": " + std::to_string(findings.sheetRemoved);
        out += ", \"margins\": " + std::to_string(findings.marginsRemoved);
    }
    out += "}, \"finished\": ";
    out += findings.finishingRan ? "true" : "false";
    out += ", \"flagged\": ";
    out +=
        findings.guardFlagged || findings.ink.flagged || findings.sheetFlagged ? "true" : "false";
    out += ", \"flagged_edges\": [";
    bool first = true;
    for (Edge edge : kEdges) {
        if (!findings.guardEdges[edge])
            continue;
        out += first ? "\"" : ", \"";
        out += kEdgeNames[edge];
        out += "\"";
        first = false;
    }
    out += "], \"flags\": [";
    std::string flags;
    if (findings.guardFlagged)
        flags += "\"bands\"";
    if (findings.ink.flagged)
        flags += flags.empty() ? "\"ink\"" : ", \"ink\"";
    if (findings.sheetFlagged)
        flags += flags.empty() ? "\"sheet\"" : ", \"sheet\"";
    out += flags + "], \"ink_flagged\": ";
    out += findings.ink.flagged ? "true" : "false";
    if (findings.sheetRan) {
        out += ", \"sheet\": {\"found\": ";
        out += findings.sheetFound ? "true" : "false";
        out += ", \"outline\": [";
        for (size_t i = 0; i < findings.sheetOutline.size(); ++i)
            out += (i == 0 ? "[" : ", [") + std::to_string(findings.sheetOutline[i].x) + ", " +
                   std::to_string(findings.sheetOutline[i].y) + "]";
        out += "]}, \"content\": ";
        const cleaning::PageBox &box = findings.content;
        out += box.w > 0 && box.h > 0
                   ? "{\"x\": " + std::to_string(box.x) + ", \"y\": " + std::to_string(box.y) +
                         ", \"width\": " + std::to_string(box.w) +
                         ", \"height\": " + std::to_string(box.h) + "}"
                   : std::string("null");
    }
    if (findings.ink.measured) {
        out += ", \"ink\": {\"reference_runs\": " + std::to_string(findings.ink.referenceRuns);
        out += ", \"kept_runs\": " + std::to_string(findings.ink.keptRuns) + "}";
    }
    return out + TurningJson(findings.turning);
}

std::string DpiJson(double xDpi, double yDpi) {
    if (!(xDpi > 0 && yDpi > 0))
        return ", \"dpi\": null";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, ", \"dpi\": {\"x\": %.2f, \"y\": %.2f}", xDpi, yDpi);
    return buffer;
}

std::string CleanedPageMembers(const CleanedPageEntry &entry) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "\"page\": %u, \"ok\": true, \"width\": %u, \"height\": %u, "
                  "\"blank_band\": {\"top\": %u, \"bottom\": %u, \"left\": %u, "
                  "\"right\": %u}, \"pixels_cleared\": %llu, \"seconds\": %.4f",
                  entry.pageNumber, entry.width, entry.height, entry.statistics.blankTop,
                  entry.statistics.blankBottom, entry.statistics.blankLeft,
                  entry.statistics.blankRight,
                  static_cast<unsigned long long>(entry.statistics.pixelsCleared), entry.seconds);
    return buffer + DpiJson(entry.xDpi, entry.yDpi) + FindingsJson(entry.findings);
}

} // namespace cleaning
