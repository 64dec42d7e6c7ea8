// Where the removed-pixel pictures go, and their writing; see removed_picture_file.h.
#include "removed_picture_file.h"

#include <cstdio>

#include "file_placement.h"
#include "image_writer.h"

namespace cli {

namespace fs = std::filesystem;

fs::path RemovedPicturePath(const fs::path &folder, const InputFile &input, uint32_t pageNumber) {
    fs::path relative = input.relative.empty() ? input.path.filename() : input.relative;
    // Named like the page output: inputs that share a stem keep their extension here too.
    std::string name = (input.keepExtension ? relative.filename() : relative.stem()).string();
    if (pageNumber > 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-p%04u", pageNumber);
        name += suffix;
    }
    return folder / relative.parent_path() / (name + ".removed.png");
}

bool WriteRemovedPicture(const CxImage &picture, const fs::path &path, bool overwrite,
                         std::string &error) {
    std::error_code ec;
    if (std::string kind = imaging::NonRegularKind(path.string()); !kind.empty()) {
        error = "will not write the picture " + path.string() + ": it is " + kind +
                ", not a regular file";
        return false;
    }
    if (!overwrite && fs::exists(fs::symlink_status(path, ec))) {
        error = "picture exists: " + path.string() + " (use --overwrite)";
        return false;
    }
    const fs::path folder = path.parent_path().empty() ? "." : path.parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    if (!imaging::SaveImage(picture, path.string(), imaging::ImageFileFormat::Png, error,
                            overwrite)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

} // namespace cli
