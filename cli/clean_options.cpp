// Parsing of the `trimora clean` options.
#include "clean_options.h"

#include <charconv>
#include <cstdlib>

namespace cli {

namespace {

bool ParseUnsigned(const std::string &text, unsigned long min, unsigned long max,
                   unsigned long &value) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && value >= min && value <= max;
}

} // namespace

const char *CleanUsage() {
    return "Usage: trimora clean [OPTION]... INPUT...\n"
           "Remove the dark borders from scanned pages.\n"
           "\n"
           "INPUT is an image file, a PDF, a folder (searched recursively) or '-' to read\n"
           "a list of paths, one per line, from standard input. Every page of a multi-page\n"
           "TIFF or a PDF is cleaned; other files give their first image. Colour and grey pages "
           "are\n"
           "reduced to black and white first, then each page's borders are peeled by the\n"
           "border library and what it leaves along the edges is finished off.\n"
           "\n"
           "Options:\n"
           "  -o, --output DIR     write into DIR (mirroring the folders given as input)\n"
           "                       instead of next to each input as NAME.clean.EXT\n"
           "  -f, --format FMT     for image inputs: tiff (Group 4, default; multi-page\n"
           "                       input gives one multi-page file), png or pbm (one file\n"
           "                       per page), pdf (one PDF per input, Group 4 pages at\n"
           "                       their physical size; 300 dpi when the image states none);\n"
           "                       with --keep-color also jpeg (one file per page).\n"
           "                       A PDF input always gives a PDF (NAME.clean.pdf): the same\n"
           "                       document with each page's scan replaced by the cleaned\n"
           "                       page (Group 4); pages without one scan are kept as they\n"
           "                       are and reported. Encrypted PDFs are refused.\n"
           "      --keep-color     keep each page's own colour or grey pixels and paint\n"
           "                       over only what the steps removed (with the soft edge of\n"
           "                       the bands); 1-bit pages stay 1 bit. TIFF is then\n"
           "                       Deflate and PNG lossless; pbm reduces to 1 bit. In a\n"
           "                       PDF the scan stays untouched under a stencil.\n"
           "      --fill COLOUR    with --keep-color, what the removed parts become: paper\n"
           "                       (default: the colour of the paper around them, measured\n"
           "                       on the page; one mean colour in a PDF) or white\n"
           "      --jpeg-quality N JPEG quality from 1 to 100 for -f jpeg (default 90)\n"
           "  -g, --glob PATTERN   in folders, take only file names matching PATTERN\n"
           "                       (default: every file with a known image extension)\n"
           "  -j, --jobs N         pages worked on at once (default: one per core)\n"
           "  -0, --null           the list of paths on standard input ('-') is separated\n"
           "                       by NUL bytes, as find -print0 writes it\n"
           "      --dpi N          state N dots per inch in the output instead of the\n"
           "                       input's resolution\n"
           "      --overwrite      replace existing output files and report\n"
           "      --report FILE    write a JSON report: per page, the blank band left at\n"
           "                       each edge, the dark pixels cleared and the time taken,\n"
           "                       how far the bands reached per edge, what each step\n"
           "                       removed and whether the page was flagged\n"
           "      --threshold RULE how colour and grey pages become black and white:\n"
           "                       adaptive (default: evens out the paper's brightness,\n"
           "                       then splits ink from paper), nearest (the viewer's rule,\n"
           "                       white when R + G + B >= 383) or a grey level from 1 to\n"
           "                       255 (white from that level up); 1-bit pages are kept\n"
           "      --peel-only      the border library's result unchanged: no finishing of\n"
           "                       the slivers, wedges and corners it leaves, no giving\n"
           "                       back of content it cut where content touches a band,\n"
           "                       no guard\n"
           "      --no-sheet       keep what lies outside the page's own sheet of paper (the\n"
           "                       ground, a book's edge, a facing page's strip) and the\n"
           "                       specks and stray lines of its margins\n"
           "      --max-band PCT   bands reach at most PCT % of the page's height or width\n"
           "                       from an edge (1-50, default 25); a page whose bands would\n"
           "                       reach further keeps everything beyond and is flagged\n"
           "      --rotate auto    turn a page that lies on its side or upside down\n"
           "                       upright by quarter turns (told from its text; a page\n"
           "                       whose orientation is unclear stays as it is)\n"
           "      --deskew         straighten a page whose text lines are tilted (up to\n"
           "                       23 degrees), before its borders are taken; a page\n"
           "                       without clear text lines stays as it is, and so does\n"
           "                       a PDF page with a text layer unless --deskew=force\n"
           "      --show-removed DIR  write for each page a small PNG into DIR: the kept\n"
           "                       page in grey and black, the removed pixels in red\n"
           "      --shard K/N      clean only the K-th of N shares of the inputs (sorted by\n"
           "                       path, every N-th file; a file's pages stay together)\n"
           "  -q, --quiet          print errors only\n"
           "  -h, --help           show this help\n"
           "\n"
           "Pages are turned upright by the orientation their file states, and\n"
           "transparent pixels become white, before they are cleaned.\n"
           "\n"
           "Every output name is decided before anything is written. Inputs that would\n"
           "share an output name keep their extension in it (page.jpg.clean.tif and\n"
           "page.png.clean.tif); collisions that this cannot resolve, and any output or\n"
           "report that would replace an input, stop the run at once. Inputs are never\n"
           "written to, and a file's outputs appear all together, once complete.\n"
           "Exit status: 0 when every page was cleaned, 1 when some input failed, 2 for a\n"
           "usage error or a refused run, 128 + the signal when interrupted (130 for\n"
           "Ctrl+C, 143 for SIGTERM, 129 for SIGHUP).\n"
           "\n"
           "Examples:\n"
           "  trimora clean scan.tif                  writes scan.clean.tif\n"
           "  trimora clean book.pdf                  writes book.clean.pdf\n"
           "  trimora clean -o cleaned/ scans/        mirrors scans/ into cleaned/\n"
           "  trimora clean -f png -g '*.jpg' photos/ every JPEG, as 1-bit PNGs\n"
           "  trimora clean --keep-color -f jpeg book/ colour kept, as JPEGs\n"
           "  find . -name '*.tif' | trimora clean -o out -\n"
           "  find . -name '*.tif' -print0 | trimora clean -0 -o out -\n";
}

const char *OutputExtension(OutputKind kind) {
    switch (kind) {
    case OutputKind::Png:
        return "png";
    case OutputKind::Pbm:
        return "pbm";
    case OutputKind::Pdf:
        return "pdf";
    case OutputKind::Jpeg:
        return "jpg";
    case OutputKind::Tiff:
        break;
    }
    return "tif";
}

std::optional<CleanOptions> ParseCleanOptions(const std::vector<std::string> &arguments,
                                              std::string &error) {
    CleanOptions options;
    bool onlyInputs = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (onlyInputs || argument == "-" || argument.empty() || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyInputs = true;
            continue;
        }
        // --name=value and -xVALUE forms
        std::string inlineValue;
        bool hasInlineValue = false;
        if (argument.rfind("--", 0) == 0) {
            size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                inlineValue = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
                hasInlineValue = true;
            }
        } else if (argument.size() > 2) {
            inlineValue = argument.substr(2);
            argument = argument.substr(0, 2);
            hasInlineValue = true;
        }
        auto takeValue = [&](std::string &value) {
            if (hasInlineValue) {
                value = inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                error = "option " + argument + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        auto noValue = [&]() {
            if (hasInlineValue) {
                error = "option " + argument + " takes no value";
                return false;
            }
            return true;
        };

        std::string value;
        if (argument == "-h" || argument == "--help") {
            if (!noValue())
                return std::nullopt;
            options.help = true;
        } else if (argument == "-q" || argument == "--quiet") {
            if (!noValue())
                return std::nullopt;
            options.quiet = true;
        } else if (argument == "-0" || argument == "--null") {
            if (!noValue())
                return std::nullopt;
            options.nullSeparated = true;
        } else if (argument == "--overwrite") {
            if (!noValue())
                return std::nullopt;
            options.overwrite = true;
        } else if (argument == "-o" || argument == "--output") {
            if (!takeValue(options.outputDir))
                return std::nullopt;
            if (options.outputDir.empty()) {
                error = "the output folder must not be empty";
                return std::nullopt;
            }
        } else if (argument == "-g" || argument == "--glob") {
            if (!takeValue(options.glob))
                return std::nullopt;
        } else if (argument == "--report") {
            if (!takeValue(options.reportPath))
                return std::nullopt;
            if (options.reportPath.empty()) {
                error = "the report path must not be empty";
                return std::nullopt;
            }
        } else if (argument == "-f" || argument == "--format") {
            if (!takeValue(value))
                return std::nullopt;
            if (value == "tiff" || value == "tif") {
                options.format = OutputKind::Tiff;
            } else if (value == "png") {
                options.format = OutputKind::Png;
            } else if (value == "pbm") {
                options.format = OutputKind::Pbm;
            } else if (value == "pdf") {
                options.format = OutputKind::Pdf;
            } else if (value == "jpeg" || value == "jpg") {
                options.format = OutputKind::Jpeg;
            } else {
                error = "unknown format '" + value + "' (choose tiff, png, pbm, pdf or jpeg)";
                return std::nullopt;
            }
        } else if (argument == "-j" || argument == "--jobs") {
            unsigned long jobs = 0;
            if (!takeValue(value))
                return std::nullopt;
            if (!ParseUnsigned(value, 1, 256, jobs)) {
                error = "--jobs needs a whole number from 1 to 256, not '" + value + "'";
                return std::nullopt;
            }
            options.jobs = static_cast<unsigned>(jobs);
        } else if (argument == "--jpeg-quality") {
            unsigned long quality = 0;
            if (!takeValue(value))
                return std::nullopt;
            if (!ParseUnsigned(value, 1, 100, quality)) {
                error = "--jpeg-quality needs a whole number from 1 to 100, not '" + value + "'";
                return std::nullopt;
            }
            options.jpegQuality = static_cast<int>(quality);
        } else if (argument == "--dpi") {
            unsigned long dpi = 0;
            if (!takeValue(value))
                return std::nullopt;
            if (!ParseUnsigned(value, 1, 100000, dpi)) {
                error = "--dpi needs a whole number from 1 to 100000, not '" + value + "'";
                return std::nullopt;
            }
            options.dpi = static_cast<int>(dpi);
        } else if (auto match = pipeline::ParsePipelineOption(argument, takeValue, hasInlineValue,
                                                              options.pipeline, error);
                   match != pipeline::OptionMatch::NotOurs) {
            if (match == pipeline::OptionMatch::Failed)
                return std::nullopt;
        } else {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    // A 1-bit page would only blur and grow as a JPEG: that format is for kept colours.
    if (options.format == OutputKind::Jpeg && !options.pipeline.keepColour) {
        error = "-f jpeg needs --keep-color (a 1-bit page is best as tiff, png or pbm)";
        return std::nullopt;
    }
    if (options.pipeline.fillGiven && !options.pipeline.keepColour) {
        error = "--fill applies to --keep-color only (a 1-bit page's removed parts are white)";
        return std::nullopt;
    }
    if (options.jpegQuality != 0 && options.format != OutputKind::Jpeg) {
        error = "--jpeg-quality applies to -f jpeg only";
        return std::nullopt;
    }
    if (!options.help && options.inputs.empty()) {
        error = "no input given";
        return std::nullopt;
    }
    return options;
}

} // namespace cli
