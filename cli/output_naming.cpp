// Output names of the batch tool; see output_naming.h.
#include "output_naming.h"

#include <cstdio>

#include "image_type_table.h"

namespace cli {

OutputKind OutputKindFor(const InputFile &input, const CleanOptions &options) {
    if (imaging::LowerCaseAscii(input.path.extension().string()) == ".pdf")
        return OutputKind::Pdf;
    return options.format;
}

std::filesystem::path OutputPathFor(const InputFile &input, const CleanOptions &options,
                                    uint32_t pageNumber) {
    std::string name = (input.keepExtension ? input.path.filename() : input.path.stem()).string();
    if (options.outputDir.empty())
        name += ".clean";
    if (pageNumber > 0) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "-p%04u", static_cast<unsigned>(pageNumber));
        name += suffix;
    }
    name += '.';
    name += OutputExtension(OutputKindFor(input, options));
    if (options.outputDir.empty())
        return input.path.parent_path() / name;
    return std::filesystem::path(options.outputDir) / input.relative.parent_path() / name;
}

} // namespace cli
