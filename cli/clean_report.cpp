// The JSON report of the batch tool; see clean_report.h.
#include "clean_report.h"
#include "atomic_file.h"
#include "findings_json.h"

#include <cstdio>
#include <cstring>

namespace cli {

namespace {

// Length of the well-formed UTF-8 sequence at `text[i]`, or 0 when the byte there does
// not start one (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
size_t Utf8SequenceLength(const std::string &text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    unsigned char second = length > 1 ? byte(i + 1) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

bool IsUtf8(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// A JSON string of `text`. File names are bytes, not always UTF-8: a byte that is not
// part of a well-formed sequence becomes U+FFFD, so the report is always valid JSON; the
// exact bytes go in a separate field (see RawBytesField).
std::string JsonString(const std::string &text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8SequenceLength(text, i);
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string Hex(const std::string &bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// `, "NAME_hex": "..."` with the exact bytes of a path that is not UTF-8; nothing for one
// that is.
std::string RawBytesField(const char *name, const std::string &path) {
    if (IsUtf8(path))
        return "";
    return std::string(", \"") + name + "_hex\": \"" + Hex(path) + "\"";
}

const char *OutcomeName(const FileOutcome &file) {
    if (file.notStarted)
        return "not started";
    if (file.failed)
        return "failed";
    return file.pagesNotCleaned > 0 ? "partly cleaned" : "cleaned";
}

} // namespace

std::string FormatReport(const BatchResult &result) {
    std::string out = "{\n  \"interrupted\": ";
    out += result.interrupted ? "true" : "false";
    out += ",\n  \"named_inputs\": [";
    for (size_t n = 0; n < result.named.size(); ++n)
        out += std::string(n ? ", " : "") + "{\"input\": " + JsonString(result.named[n].input) +
               RawBytesField("input", result.named[n].input) +
               ", \"files\": " + std::to_string(result.named[n].files) + "}";
    out += "],\n  \"skipped\": [";
    for (size_t k = 0; k < result.skipped.size(); ++k)
        out += std::string(k ? ", " : "") + "{\"input\": " + JsonString(result.skipped[k]) +
               RawBytesField("input", result.skipped[k]) +
               ", \"reason\": \"named like an output of trimora clean\"}";
    out += "],\n  \"files\": [";
    for (size_t f = 0; f < result.files.size(); ++f) {
        const FileOutcome &file = result.files[f];
        out += f ? ",\n    {" : "\n    {";
        out += "\"input\": " + JsonString(file.input) + RawBytesField("input", file.input);
        out += ", \"ok\": ";
        out += file.failed || file.pagesNotCleaned > 0 ? "false" : "true";
        out += std::string(", \"outcome\": \"") + OutcomeName(file) + "\"";
        if (file.failed)
            out += ", \"error\": " + JsonString(file.error);
        if (file.pagesNotCleaned > 0)
            out += ", \"pages_not_cleaned\": " + std::to_string(file.pagesNotCleaned);
        out += ", \"outputs\": [";
        bool allUtf8 = true;
        for (size_t o = 0; o < file.outputs.size(); ++o) {
            out += (o ? ", " : "") + JsonString(file.outputs[o]);
            allUtf8 = allUtf8 && IsUtf8(file.outputs[o]);
        }
        out += "]";
        if (!allUtf8) {
            out += ", \"outputs_hex\": [";
            for (size_t o = 0; o < file.outputs.size(); ++o)
                out += (o ? ", \"" : "\"") + Hex(file.outputs[o]) + "\"";
            out += "]";
        }
        if (!file.staleOutputs.empty()) {
            out += ", \"stale_outputs\": [";
            for (size_t o = 0; o < file.staleOutputs.size(); ++o)
                out += (o ? ", " : "") + JsonString(file.staleOutputs[o]);
            out += "]";
        }
        out += ", \"pages\": [";
        bool first = true;
        for (const PageRecord &page : result.pages) {
            if (page.fileIndex != f)
                continue;
            out += first ? "\n      {" : ",\n      {";
            first = false;
            char buffer[512];
            // The page's resolution: a PDF page's is its scan's pixels over its placed size.
            const std::string dpi = cleaning::DpiJson(page.xDpi, page.yDpi);
            if (page.ok && page.kept) {
                // "cleaned": whether the page shows a cleaned scan (one drawn on an earlier
                // page too, cleaned there); "ok" is false for a scan that could not be read.
                std::snprintf(buffer, sizeof buffer,
                              "\"page\": %u, \"ok\": %s, \"kept\": true, \"cleaned\": %s",
                              page.page + 1, page.notCleaned ? "false" : "true",
                              page.Cleaned() ? "true" : "false");
                out += buffer;
                if (page.cleanedAsPage > 0)
                    out += ", \"cleaned_as_page\": " + std::to_string(page.cleanedAsPage);
                out += ", \"note\": " + JsonString(page.note) + dpi + "}";
            } else if (page.ok) {
                out += cleaning::CleanedPageMembers({page.page + 1, page.width, page.height,
                                                     page.statistics, page.seconds, page.xDpi,
                                                     page.yDpi, page.findings}) +
                       "}";
            } else {
                std::snprintf(buffer, sizeof buffer,
                              "\"page\": %u, \"ok\": false, \"error\": ", page.page + 1);
                out += buffer + JsonString(page.error) + "}";
            }
        }
        out += first ? "]}" : "\n    ]}";
    }
    out += result.files.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool WriteFileAtomically(const std::string &path, const std::string &text, std::string &error,
                         bool replace) {
    imaging::AtomicFile file;
    if (!file.Open(path, error))
        return false;
    // A short write is caught by the commit, which checks the stream's state.
    std::fwrite(text.data(), 1, text.size(), file.stream());
    return file.Commit(error, replace);
}

} // namespace cli
