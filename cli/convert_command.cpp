// `trimora convert IN OUT`: decode by the viewer's rules, write by OUT's extension.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "image_type_table.h"
#include "image_writer.h"
#include "load_failure_text.h"
#include "pdf_file.h"
#include "scanned_document.h"
#include "ximage.h"

namespace cli {

namespace {

const char *kConvertUsage =
    "Usage: trimora convert [--page N] [--overwrite] IN OUT\n"
    "Decode IN as the viewer would (by its extension, then by its content) and write it\n"
    "to OUT in the format that OUT's extension names: png, tif/tiff (Group 4 for 1-bit\n"
    "images), bmp, pbm/pgm/ppm/pnm, jpg/jpeg. The resolution is kept. OUT is replaced\n"
    "only when complete, and only with --overwrite when it exists. A PDF gives the\n"
    "scan of its page as `clean` finds it (see `trimora info`).\n"
    "  --page N   take page N (1 = the first) of a multi-page file or a PDF\n";

// Page `page` (1-based) of a PDF: its scan, decoded whole, or the reason there is none.
bool ReadPdfPage(const std::string &input, unsigned long page, CxImage &image) {
    std::string error;
    auto document = pdf::ScannedDocument::Open(input, error);
    if (!document) {
        std::fprintf(stderr, "trimora: %s: %s\n", input.c_str(), error.c_str());
        return false;
    }
    const uint32_t pages = document->PageCount();
    if (page > pages) {
        std::fprintf(stderr, "trimora: %s: there is no page %lu: the file has %u page%s\n",
                     input.c_str(), page, pages, pages == 1 ? "" : "s");
        return false;
    }
    pdf::PageScan scan;
    if (!document->ReadPage(static_cast<uint32_t>(page - 1), image, scan, error, true)) {
        std::fprintf(stderr, "trimora: %s: page %lu: %s\n", input.c_str(), page, error.c_str());
        return false;
    }
    if (!scan.found) {
        std::fprintf(stderr, "trimora: %s: page %lu has no scan to read: %s\n", input.c_str(), page,
                     scan.note.c_str());
        return false;
    }
    return true;
}

} // namespace

int RunConvertCommand(const std::vector<std::string> &arguments) {
    std::vector<std::string> paths;
    bool overwrite = false;
    unsigned long page = 1;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kConvertUsage, stdout);
            return kExitOk;
        }
        if (argument == "--overwrite") {
            overwrite = true;
        } else if (argument == "--page") {
            if (i + 1 >= arguments.size())
                return UsageError("convert", "--page needs a number");
            char *end = nullptr;
            page = std::strtoul(arguments[++i].c_str(), &end, 10);
            if (*end != '\0' || page < 1 || page > 1000000)
                return UsageError("convert", "--page needs a number from 1 upwards");
        } else if (argument.size() > 1 && argument[0] == '-') {
            return UsageError("convert", "unknown option " + argument);
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2)
        return UsageError("convert", "give one input and one output file");
    const std::string &input = paths[0];
    const std::string &output = paths[1];
    auto format = imaging::ImageFormatForPath(output);
    if (!format)
        return UsageError("convert", "cannot tell the output format from '" + output +
                                         "' (use .png, .tif, .bmp, .pbm/.pgm/.ppm or .jpg)");
    std::error_code ec;
    if (std::filesystem::exists(output, ec)) {
        if (std::filesystem::equivalent(input, output, ec)) {
            std::fprintf(stderr, "trimora: %s: will not write over the input\n", output.c_str());
            return kExitFailed;
        }
        if (!overwrite) {
            std::fprintf(stderr, "trimora: %s exists (use --overwrite)\n", output.c_str());
            return kExitFailed;
        }
    }

    CxImage image;
    std::string extension = imaging::LowerCaseAscii(imaging::GetFileExtension(input));
    bool fromPdf = HasPdfName(input);
    if (!fromPdf && !image.Load(input.c_str(), imaging::FindImageType(extension),
                                static_cast<uint32_t>(page - 1))) {
        fromPdf = BeginsAsPdf(input);
        if (!fromPdf) {
            std::fprintf(stderr, "trimora: %s: %s\n", input.c_str(),
                         LoadFailureText(image, input).c_str());
            return kExitFailed;
        }
    }
    if (fromPdf) {
        if (!ReadPdfPage(input, page, image))
            return kExitFailed;
    } else if (page > std::max<uint32_t>(1, image.GetNumFrames())) {
        // Decoders of single-image formats give their one image whatever page is asked for.
        const uint32_t pages = std::max<uint32_t>(1, image.GetNumFrames());
        std::fprintf(stderr, "trimora: %s: there is no page %lu: the file has %u page%s\n",
                     input.c_str(), page, pages, pages == 1 ? "" : "s");
        return kExitFailed;
    }
    std::string error;
    if (!imaging::SaveImage(image, output, *format, error, overwrite)) {
        std::fprintf(stderr, "trimora: %s: %s\n", output.c_str(), error.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace cli
