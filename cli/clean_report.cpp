// The JSON report of the batch tool; see clean_report.h.
#include "clean_report.h"
#include "findings_json.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

std::string JsonString(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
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
            if (c < 0x20) {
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

} // namespace

std::string FormatReport(const BatchResult &result) {
    std::string out = "{\n  \"interrupted\": ";
    out += result.interrupted ? "true" : "false";
    out += ",\n  \"files\": [";
    for (size_t f = 0; f < result.files.size(); ++f) {
        const FileOutcome &file = result.files[f];
        out += f ? ",\n    {" : "\n    {";
        out += "\"input\": " + JsonString(file.input);
        out += ", \"ok\": ";
        out += file.failed ? "false" : "true";
        if (file.failed)
            out += ", \"error\": " + JsonString(file.error);
        out += ", \"outputs\": [";
        for (size_t o = 0; o < file.outputs.size(); ++o)
            out += (o ? ", " : "") + JsonString(file.outputs[o]);
        out += "], \"pages\": [";
        bool first = true;
        for (const PageRecord &page : result.pages) {
            if (page.fileIndex != f)
                continue;
            out += first ? "\n      {" : ",\n      {";
            first = false;
            char buffer[512];
            if (page.ok) {
                std::snprintf(buffer, sizeof buffer,
                              "\"page\": %u, \"ok\": true, \"width\": %u, \"height\": %u, "
                              "\"blank_band\": {\"top\": %u, \"bottom\": %u, \"left\": %u, "
                              "\"right\": %u}, \"pixels_cleared\": %llu, \"seconds\": %.4f",
                              page.page + 1, page.width, page.height, page.statistics.blankTop,
                              page.statistics.blankBottom, page.statistics.blankLeft,
                              page.statistics.blankRight,
                              static_cast<unsigned long long>(page.statistics.pixelsCleared),
                              page.seconds);
                out += buffer + pipeline::FindingsJson(page.findings) + "}";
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

bool WriteFileAtomically(const std::string &path, const std::string &text, std::string &error) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == text.size() && fsync(fd) == 0;
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(pattern.c_str(), path.c_str()) == 0)
        return true;
    error = "cannot write " + path + ": " + std::strerror(ok ? errno : saved);
    unlink(pattern.c_str());
    return false;
}

} // namespace cli
