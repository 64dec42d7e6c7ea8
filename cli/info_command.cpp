// `trimora info FILE...`: what the imaging layer makes of each file.
#include <cstdio>

#include "commands.h"
#include "image_orientation.h"
#include "image_type_table.h"
#include "load_failure_text.h"
#include "name_quoting.h"
#include "ximage.h"

namespace cli {

namespace {

const char *kInfoUsage =
    "Usage: trimora info FILE...\n"
    "Decode each FILE as the viewer would (by its extension, then by its\n"
    "content) and print its format, size, depth, resolution (or that the file\n"
    "states none), orientation, pages and transparency, or the decoder's\n"
    "error text. A multi-page file whose list of pages breaks off counts as\n"
    "failed.\n"
    "Exit status: 0 when every file decoded, 1 otherwise, 2 for a usage "
    "error.\n";

void PrintInfo(const std::string &path, const CxImage &image) {
    std::printf("%s: %s, %u x %u, %u bit%s", QuoteName(path).c_str(),
                imaging::ImageTypeName(image.GetType()), image.GetWidth(), image.GetHeight(),
                image.GetBpp(), image.GetBpp() == 1 ? "" : "s");
    if (image.ResolutionIsStated())
        std::printf(", %d x %d dpi", image.GetXDPI(), image.GetYDPI());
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
        std::string extension = imaging::LowerCaseAscii(imaging::GetFileExtension(path));
        CxImage image(path.c_str(), imaging::FindImageType(extension));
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
