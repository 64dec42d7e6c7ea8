// The picture of what the border steps removed; see removed_picture.h.
#include "removed_picture.h"

#include <algorithm>
#include <vector>

#include "pix_bridge.h"

namespace cleaning {

namespace {

// Adds, per block of `scale` × `scale` pixels, the set pixels of one row of `pix`.
void CountRow(const l_uint32 *line, int words, int width, int scale, uint32_t *counts) {
    for (int w = 0; w < words; ++w)
        ForEachSetBit(line[w], 32 * w, width, [&](int x) { ++counts[x / scale]; });
}

uint8_t Mix(double from, double to, double share) {
    return static_cast<uint8_t>(from + (to - from) * share + 0.5);
}

} // namespace

bool DrawRemovedPicture(PIX *before, PIX *after, CxImage &picture) {
    const int width = pixGetWidth(before);
    const int height = pixGetHeight(before);
    const int scale =
        std::max(1, static_cast<int>((static_cast<uint32_t>(width) + kRemovedPictureWidth - 1) /
                                     kRemovedPictureWidth));
    const int outWidth = (width + scale - 1) / scale;
    const int outHeight = (height + scale - 1) / scale;
    if (picture.Create(static_cast<uint32_t>(outWidth), static_cast<uint32_t>(outHeight), 24,
                       CXIMAGE_FORMAT_PNG) == nullptr)
        return false;
    const int words = pixGetWpl(before);
    const l_uint32 *beforeData = pixGetData(before);
    const l_uint32 *afterData = pixGetData(after);
    std::vector<uint32_t> dark(static_cast<size_t>(outWidth)), kept(static_cast<size_t>(outWidth));
    for (int row = 0; row < outHeight; ++row) {
        std::fill(dark.begin(), dark.end(), 0);
        std::fill(kept.begin(), kept.end(), 0);
        const int firstY = row * scale;
        const int lastY = std::min(height, firstY + scale);
        for (int y = firstY; y < lastY; ++y) {
            CountRow(beforeData + static_cast<size_t>(y) * words, words, width, scale, dark.data());
            CountRow(afterData + static_cast<size_t>(y) * words, words, width, scale, kept.data());
        }
        uint8_t *out = picture.GetRow(static_cast<uint32_t>(row));
        for (int column = 0; column < outWidth; ++column) {
            const int blockWidth = std::min(scale, width - column * scale);
            const double area = static_cast<double>(blockWidth * (lastY - firstY));
            const double keptShare = kept[column] / area;
            // A removed sliver is often thin: make a few pixels of a block enough to see.
            const double removedShare =
                std::min(1.0, 4.0 * static_cast<double>(dark[column] - kept[column]) / area);
            const double grey = 255.0 * (1.0 - keptShare);
            out[3 * column] = Mix(grey, 0, removedShare);       // blue
            out[3 * column + 1] = Mix(grey, 0, removedShare);   // green
            out[3 * column + 2] = Mix(grey, 255, removedShare); // red
        }
    }
    return true;
}

bool DrawFullSizeRemovedPicture(PIX *before, PIX *after, CxImage &picture) {
    const int width = pixGetWidth(before);
    const int height = pixGetHeight(before);
    if (picture.Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8,
                       CXIMAGE_FORMAT_PNG) == nullptr)
        return false;
    // Indices: 0 paper, 1 kept, 2 removed; Create gave zeroed rows, all paper.
    picture.SetPaletteColor(0, MakeRGBQuad(255, 255, 255, 0));
    picture.SetPaletteColor(1, MakeRGBQuad(0, 0, 0, 0));
    picture.SetPaletteColor(2, MakeRGBQuad(255, 0, 0, 0));
    const int words = pixGetWpl(before);
    const l_uint32 *beforeData = pixGetData(before);
    const l_uint32 *afterData = pixGetData(after);
    for (int y = 0; y < height; ++y) {
        uint8_t *out = picture.GetRow(static_cast<uint32_t>(y));
        const l_uint32 *beforeLine = beforeData + static_cast<size_t>(y) * words;
        const l_uint32 *afterLine = afterData + static_cast<size_t>(y) * words;
        for (int w = 0; w < words; ++w) {
            ForEachSetBit(afterLine[w], 32 * w, width, [&](int x) { out[x] = 1; });
            ForEachSetBit(beforeLine[w] & ~afterLine[w], 32 * w, width, [&](int x) { out[x] = 2; });
        }
    }
    return true;
}

} // namespace cleaning
