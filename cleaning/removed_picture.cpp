// The picture of what the border steps removed; see removed_picture.h.
#include "removed_picture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pix_bridge.h"

namespace cleaning {

namespace {

// Adds, per block of `scale` × `scale` pixels, the set pixels of one row of `pix`.
void CountRow(const l_uint32 *line, int words, int width, int scale, uint32_t *counts) {
    for (int w = 0; w < words; ++w)
        ForEachSetBit(line[w], 32 * w, width, [&](int x) { ++counts[x / scale]; });
}

// The scale DrawRemovedPicture shrinks a page by.
int PictureScale(uint32_t pageWidth) {
    return std::max(
        1, static_cast<int>((pageWidth + kRemovedPictureWidth - 1) / kRemovedPictureWidth));
}

// A line from (x0, y0) to (x1, y1) of the picture, two pixels wide, in one colour (blue,
// green, red).
void DrawLine(CxImage &picture, int x0, int y0, int x1, int y1, const uint8_t (&colour)[3]) {
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int px = std::clamp(x - dx, 0, width - 1);
                const int py = std::clamp(y - dy, 0, height - 1);
                uint8_t *out = picture.GetRow(static_cast<uint32_t>(py)) + 3 * px;
                std::copy(colour, colour + 3, out);
            }
    }
}

uint8_t Mix(double from, double to, double share) {
    return static_cast<uint8_t>(from + (to - from) * share + 0.5);
}

} // namespace

bool DrawRemovedPicture(PIX *before, PIX *after, CxImage &picture) {
    const int width = pixGetWidth(before);
    const int height = pixGetHeight(before);
    const int scale = PictureScale(static_cast<uint32_t>(width));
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

bool DrawSheetAndContent(const std::vector<OutlinePoint> &outline, const PageBox &content,
                         uint32_t pageWidth, CxImage &picture) {
    if (picture.GetBpp() != 24 || picture.GetWidth() == 0 || picture.GetHeight() == 0)
        return false;
    const int scale = PictureScale(pageWidth);
    constexpr uint8_t kBlue[3] = {230, 90, 0}, kGreen[3] = {0, 170, 0};
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlinePoint &a = outline[i], &b = outline[(i + 1) % outline.size()];
        DrawLine(picture, a.x / scale, a.y / scale, b.x / scale, b.y / scale, kBlue);
    }
    if (content.w > 0 && content.h > 0) {
        const int x0 = content.x / scale, y0 = content.y / scale;
        const int x1 = (content.x + content.w - 1) / scale,
                  y1 = (content.y + content.h - 1) / scale;
        DrawLine(picture, x0, y0, x1, y0, kGreen);
        DrawLine(picture, x1, y0, x1, y1, kGreen);
        DrawLine(picture, x1, y1, x0, y1, kGreen);
        DrawLine(picture, x0, y1, x0, y0, kGreen);
    }
    return true;
}

} // namespace cleaning
