// Where the picture of what was removed from a page goes (`--show-removed DIR`), and its
// writing: the picture itself is drawn by the cleaning layer.
#ifndef TRIMORA_CLI_REMOVED_PICTURE_FILE_H
#define TRIMORA_CLI_REMOVED_PICTURE_FILE_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "input_collector.h"
#include "ximage.h"

namespace cli {

// DIR, then the input's place below the folder it was found in, as NAME.removed.png;
// with several pages NAME-pNNNN.removed.png (`pageNumber` 1-based, 0 for a single page).
std::filesystem::path RemovedPicturePath(const std::filesystem::path &folder,
                                         const InputFile &input, uint32_t pageNumber);

// Writes the picture as a PNG (atomically, creating folders as needed). Without
// `overwrite` an existing file of that name, or one that appears meanwhile, is kept and
// the write fails; a name held by anything but a regular file always fails.
bool WriteRemovedPicture(const CxImage &picture, const std::filesystem::path &path, bool overwrite,
                         std::string &error);

} // namespace cli

#endif
