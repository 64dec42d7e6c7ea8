// `trimora info FILE...`: what the imaging layer makes of each file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "image_orientation.h"
#include "image_type_table.h"
#include "load_failure_text.h"
#include "name_quoting.h"
#include "pdf_file.h"
#include "scanned_document.h"
#include "ximage.h"

namespace cli {

namespace {

const char *kInfoUsage =
    "Usage: trimora info FILE...\n"
    "Decode each FILE as the viewer would (by its extension, then by its\n"
    "content) and print its format, size, depth, resolution (or that the file\n"
    "states none), orientation, pages and transparency, or the decoder's\n"
    "error text. A multi-page file whose list of pages breaks off counts as\n"
    "failed. For a PDF, each page's scan as `clean` finds it (size, depth,\n"
    "resolution, filters) or why the page has none; a page whose scan cannot be\n"
    "read or is damaged counts as failed.\n"
    "Exit status: 0 when every file decoded, 1 otherwise, 2 for a usage "
    "error.\n";

// Whole resolutions as they are, others to two decimals (72.5, 203.2).
std::string DpiText(double dpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", dpi);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out;
}

void PrintInfo(const std::string &path, const CxImage &image) {
    std::printf("%s: %s, %u x %u, %u bit%s", QuoteName(path).c_str(),
                imaging::ImageTypeName(image.GetType()), image.GetWidth(), image.GetHeight(),
                image.GetBpp(), image.GetBpp() == 1 ? "" : "s");
    if (image.ResolutionIsStated())
        std::printf(", %s x %s dpi", DpiText(image.GetExactXDPI()).c_str(),
                    DpiText(image.GetExactYDPI()).c_str());
    else
        std::printf(", resolution unknown");
    if (image.GetOrientation() != 1)
        std::printf(", orientation %u (clean applies it: %s)", image.GetOrientation(),
                    imaging::OrientationName(image.GetOrientation()));
    if (image.GetNumColors() > 0)
        std::printf(", %u colours%s", image.GetNumColors(), image.IsGrayScale() ? " (grey)" : "");
    if (image.FrameListIsCut())
        std::printf(", only %u page%s readable: the list of pages breaks off", image.GetNumFrames(),
                    image.GetNumFrames() == 1 ? "" : "s");
    else if (image.GetNumFrames() > 1)
        std::printf(", %u pages", image.GetNumFrames());
    if (image.AlphaIsValid())
        std::printf(", alpha channel");
    if (image.AlphaPaletteIsEnabled())
        std::printf(", alpha palette");
    if (image.GetTransIndex() >= 0)
        std::printf(", transparent index %d", image.GetTransIndex());
    if (image.IsTransColorEnabled()) {
        RGBQUAD c = image.GetTransColor();
        std::printf(", transparent colour #%02x%02x%02x", c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    std::printf("\n");
}

std::string DepthText(const CxImage &image) {
    std::string text = std::to_string(image.GetBpp()) + (image.GetBpp() == 1 ? " bit" : " bits");
    if (image.GetBpp() == 8 && image.IsGrayScale())
        text += " (grey)";
    return text;
}

// The note without the verdict that `clean` adds: info copies nothing.
std::string Reason(std::string note) {
    const std::string suffix = "; copied unchanged";
    if (note.size() >= suffix.size() &&
        note.compare(note.size() - suffix.size(), suffix.size(), suffix) == 0)
        note.erase(note.size() - suffix.size());
    return note;
}

// One line per page: the scan `clean` would clean, or why there is none. False when a page
// cannot be read (damaged data) or holds a scan that cannot be read.
bool PrintPdfInfo(const std::string &path) {
    std::string error;
    auto document = pdf::ScannedDocument::Open(path, error);
    if (!document) {
        std::fprintf(stderr, "trimora: %s: %s\n", QuoteName(path).c_str(), error.c_str());
        return false;
    }
    const uint32_t pages = document->PageCount();
    std::printf("%s: PDF, %u page%s\n", QuoteName(path).c_str(), pages, pages == 1 ? "" : "s");
    bool ok = true;
    for (uint32_t page = 0; page < pages; ++page) {
        CxImage image;
        pdf::PageScan scan;
        const std::string where = QuoteName(path) + " page " + std::to_string(page + 1);
        if (!document->ReadPage(page, image, scan, error, true)) {
            std::fflush(stdout);
            std::fprintf(stderr, "trimora: %s: %s\n", where.c_str(), error.c_str());
            ok = false;
            continue;
        }
        if (!scan.found) {
            std::printf("%s: %s: %s\n", where.c_str(),
                        scan.unreadable ? "a scan that cannot be read" : "no scan",
                        Reason(scan.note).c_str());
            ok = ok && !scan.unreadable;
            continue;
        }
        std::printf("%s: scan %u x %u, %s", where.c_str(), image.GetWidth(), image.GetHeight(),
                    DepthText(image).c_str());
        if (scan.xDpi > 0 && scan.yDpi > 0)
            std::printf(", %s x %s dpi", DpiText(scan.xDpi).c_str(), DpiText(scan.yDpi).c_str());
        std::printf(", %s", scan.encoding.c_str());
        if (scan.sameAsPage)
            std::printf(", the same image as page %u (cleaned there)", *scan.sameAsPage + 1);
        std::printf("\n");
    }
    return ok;
}

} // namespace

int RunInfoCommand(const std::vector<std::string> &arguments) {
    std::vector<std::string> files;
    bool onlyFiles = false;
    for (const auto &argument : arguments) {
        if (!onlyFiles && (argument == "-h" || argument == "--help")) {
            std::fputs(kInfoUsage, stdout);
            return kExitOk;
        }
        if (!onlyFiles && argument == "--") {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && argument.size() > 1 && argument[0] == '-')
            return UsageError("info", "unknown option " + argument);
        files.push_back(argument);
    }
    if (files.empty())
        return UsageError("info", "no file given");

    int status = kExitOk;
    for (const auto &path : files) {
        if (HasPdfName(path)) {
            if (!PrintPdfInfo(path))
                status = kExitFailed;
            continue;
        }
        std::string extension = imaging::LowerCaseAscii(imaging::GetFileExtension(path));
        CxImage image(path.c_str(), imaging::FindImageType(extension));
        if (!image.IsValid() && BeginsAsPdf(path)) {
            if (!PrintPdfInfo(path))
                status = kExitFailed;
            continue;
        }
        if (image.IsValid()) {
            PrintInfo(path, image);
            if (image.FrameListIsCut())
                status = kExitFailed; // pages were lost: not a file that decoded
            continue;
        }
        std::fprintf(stderr, "trimora: %s: %s\n", QuoteName(path).c_str(),
                     LoadFailureText(image, path).c_str());
        status = kExitFailed;
    }
    std::fflush(stdout);
    return status;
}

} // namespace cli
