// The picture of what was removed from a page (`--show-removed DIR`): a small colour PNG,
// at most kRemovedPictureWidth pixels wide, in which the kept page is grey and black and
// every removed dark pixel shows red, so that a person can judge a whole batch at a glance.
#ifndef TRIMORA_CLI_PIPELINE_REMOVED_PICTURE_H
#define TRIMORA_CLI_PIPELINE_REMOVED_PICTURE_H

#include <cstdint>
#include <filesystem>
#include <string>

#include <leptonica/allheaders.h>

#include "input_collector.h"
#include "ximage.h"

namespace cli::pipeline {

inline constexpr uint32_t kRemovedPictureWidth = 600;

// DIR, then the input's place below the folder it was found in, as NAME.removed.png;
// with several pages NAME-pNNNN.removed.png (`pageNumber` 1-based, 0 for a single page).
std::filesystem::path RemovedPicturePath(const std::filesystem::path &folder,
                                         const InputFile &input, uint32_t pageNumber);

// Draws the picture from the page before the border steps and the page after them (both
// 1-bit, 1 for dark). Every block of the page becomes one pixel, its grey the share of
// kept dark pixels, turned red as far as the block lost dark pixels.
bool DrawRemovedPicture(PIX *before, PIX *after, CxImage &picture);

// Draws and writes the picture (atomically, creating folders as needed).
bool WriteRemovedPicture(PIX *before, PIX *after, const std::filesystem::path &path,
                         std::string &error);

} // namespace cli::pipeline

#endif
