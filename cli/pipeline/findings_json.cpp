// The page pipeline's members of the JSON report; see findings_json.h.
#include "findings_json.h"

#include <cstdio>

namespace cli::pipeline {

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

std::string TurningJson(const cleaning::TurningFindings &turning) {
    std::string out;
    if (turning.rotateAsked) {
        out += ", \"rotation\": {\"degrees\": " + std::to_string(90 * turning.quarterTurns);
        out += ", \"up_confidence\": " + Number(turning.upConfidence);
        out += ", \"left_confidence\": " + Number(turning.leftConfidence);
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

std::string FindingsJson(const cleaning::PageFindings &findings) {
    std::string out = ", \"bands\": {";
    for (cleaning::Edge edge : cleaning::kEdges) {
        out += edge == cleaning::kTop ? "\"" : ", \"";
        out += cleaning::kEdgeNames[edge];
        out += "\": {\"peeled\": " + std::to_string(findings.peeledBand[edge]);
        out += ", \"finished\": " + std::to_string(findings.finishedReach[edge]) + "}";
    }
    out += "}, \"removed\": {\"peeling\": " + std::to_string(findings.peelingRemoved);
    out += ", \"finishing\": " + std::to_string(findings.finishingRemoved);
    out += ", \"restored_to_content\": " + std::to_string(findings.contentRestored);
    out += ", \"restored_by_guard\": " + std::to_string(findings.guardRestored);
    out += "}, \"finished\": ";
    out += findings.finishingRan ? "true" : "false";
    out += ", \"flagged\": ";
    out += findings.guardFlagged || findings.ink.flagged ? "true" : "false";
    out += ", \"flagged_edges\": [";
    bool first = true;
    for (cleaning::Edge edge : cleaning::kEdges) {
        if (!findings.guardEdges[edge])
            continue;
        out += first ? "\"" : ", \"";
        out += cleaning::kEdgeNames[edge];
        out += "\"";
        first = false;
    }
    out += "], \"flags\": [";
    if (findings.guardFlagged)
        out += findings.ink.flagged ? "\"bands\", \"ink\"" : "\"bands\"";
    else if (findings.ink.flagged)
        out += "\"ink\"";
    out += "], \"ink_flagged\": ";
    out += findings.ink.flagged ? "true" : "false";
    if (findings.ink.measured) {
        out += ", \"ink\": {\"reference_runs\": " + std::to_string(findings.ink.referenceRuns);
        out += ", \"kept_runs\": " + std::to_string(findings.ink.keptRuns) + "}";
    }
    return out + TurningJson(findings.turning);
}

} // namespace cli::pipeline
