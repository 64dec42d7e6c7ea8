// The paper's colour across a page; see paper_colour.h.
#include "paper_colour.h"

#include <algorithm>
#include <array>

namespace cleaning {

namespace {

// A pixel is paper when its grey level is at least this share of the page's paper level,
// the grey that kPaperRank of the kept pixels do not pass (most of a page is paper, even
// with a dark surround). Ink, its soft edges and shadows fall below it, so they never
// darken the colour; a shaded stretch of paper takes the colour of the lighter paper nearby.
constexpr double kPaperRank = 0.85;
constexpr int kPaperShareOf256 = 192;
// A tile needs this many paper pixels (of 256) to say what colour the paper is there.
constexpr int kPaperPixelsPerTile = 24;

// Calls `visit(x, colour)` for every pixel of row `y` not set in `removed`.
template <class Visit>
void ForEachKeptPixel(const CxImage &page, const std::array<RGBQUAD, 256> &palette, PIX *removed,
                      uint32_t y, Visit visit) {
    const uint32_t width = page.GetWidth();
    const l_uint32 *mask =
        removed ? pixGetData(removed) + static_cast<size_t>(y) * pixGetWpl(removed) : nullptr;
    const uint8_t *row = page.GetRow(y);
    const uint32_t bpp = page.GetBpp();
    for (uint32_t x = 0; x < width; ++x) {
        if (mask != nullptr && GET_DATA_BIT(mask, x))
            continue;
        if (bpp == 24)
            visit(x, MakeRGBQuad(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        else if (bpp == 8)
            visit(x, palette[row[x]]);
        else
            visit(x, palette[page.GetPixelIndex(x, y)]);
    }
}

int GreyOf(RGBQUAD c) {
    return (77 * c.rgbRed + 150 * c.rgbGreen + 29 * c.rgbBlue) >> 8;
}

} // namespace

bool PaperColours::Measure(const CxImage &page, PIX *removed) {
    const uint32_t bpp = page.GetBpp();
    if (!page.IsValid() || (bpp != 4 && bpp != 8 && bpp != 24))
        return false;
    const uint32_t width = page.GetWidth(), height = page.GetHeight();
    if (removed != nullptr &&
        (pixGetDepth(removed) != 1 || static_cast<uint32_t>(pixGetWidth(removed)) != width ||
         static_cast<uint32_t>(pixGetHeight(removed)) != height))
        return false;
    std::array<RGBQUAD, 256> palette{};
    for (uint32_t i = 0; i < page.GetNumColors(); ++i)
        palette[i] = page.GetPaletteColor(i);

    std::array<uint64_t, 256> histogram{};
    uint64_t kept = 0;
    for (uint32_t y = 0; y < height; ++y)
        ForEachKeptPixel(page, palette, removed, y, [&](uint32_t, RGBQUAD c) {
            ++histogram[GreyOf(c)];
            ++kept;
        });
    if (kept == 0)
        return false;
    const auto wanted = static_cast<uint64_t>(kPaperRank * static_cast<double>(kept));
    int paperLevel = 255;
    uint64_t seen = 0;
    for (int level = 0; level < 256; ++level)
        if ((seen += histogram[level]) >= wanted) {
            paperLevel = level;
            break;
        }
    const int floor = paperLevel * kPaperShareOf256 / 256;

    across_ = static_cast<int>((width + kTile - 1) / kTile);
    down_ = static_cast<int>((height + kTile - 1) / kTile);
    const size_t tiles = static_cast<size_t>(across_) * down_;
    std::vector<uint32_t> sums(3 * tiles, 0), counts(tiles, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const size_t rowTiles = static_cast<size_t>(y / kTile) * across_;
        ForEachKeptPixel(page, palette, removed, y, [&](uint32_t x, RGBQUAD c) {
            if (GreyOf(c) < floor)
                return;
            const size_t t = rowTiles + x / kTile;
            sums[3 * t] += c.rgbRed;
            sums[3 * t + 1] += c.rgbGreen;
            sums[3 * t + 2] += c.rgbBlue;
            ++counts[t];
        });
    }

    // Tiles without paper are holes (0) that Leptonica fills from their neighbours, column
    // by column and then row by row; a tile with paper is never 0.
    PixPtr maps[3];
    for (int channel = 0; channel < 3; ++channel) {
        maps[channel].reset(pixCreate(across_, down_, 8));
        if (!maps[channel])
            return false;
        for (int ty = 0; ty < down_; ++ty) {
            l_uint32 *line = pixGetData(maps[channel].get()) +
                             static_cast<size_t>(ty) * pixGetWpl(maps[channel].get());
            for (int tx = 0; tx < across_; ++tx) {
                const size_t t = static_cast<size_t>(ty) * across_ + tx;
                const uint32_t count = counts[t];
                const uint32_t tilePixels = std::min<uint32_t>(kTile, width - tx * kTile) *
                                            std::min<uint32_t>(kTile, height - ty * kTile);
                // Tiles cut short by the page's edge need the same share of paper.
                if (count * 256 < static_cast<uint32_t>(kPaperPixelsPerTile) * tilePixels)
                    continue;
                const uint32_t mean = (sums[3 * t + channel] + count / 2) / count;
                SET_DATA_BYTE(line, tx, std::max<uint32_t>(1, mean));
            }
        }
        if (pixFillMapHoles(maps[channel].get(), across_, down_, L_FILL_BLACK) != 0)
            return false;
    }
    std::vector<uint8_t> *const channels[3] = {&red_, &green_, &blue_};
    for (int channel = 0; channel < 3; ++channel) {
        channels[channel]->resize(tiles);
        for (int ty = 0; ty < down_; ++ty) {
            const l_uint32 *line = pixGetData(maps[channel].get()) +
                                   static_cast<size_t>(ty) * pixGetWpl(maps[channel].get());
            for (int tx = 0; tx < across_; ++tx)
                (*channels[channel])[static_cast<size_t>(ty) * across_ + tx] =
                    static_cast<uint8_t>(GET_DATA_BYTE(line, tx));
        }
    }
    return true;
}

RGBQUAD PaperColours::At(uint32_t x, uint32_t y) const {
    // Tile centres lie at kTile / 2 - 0.5 + kTile * n; beyond the outer centres the outer
    // tiles' colour holds.
    auto locate = [](uint32_t position, int tiles, int &first, int &second, float &weight) {
        const float at = (static_cast<float>(position) + 0.5f) / kTile - 0.5f;
        const float clamped = std::clamp(at, 0.0f, static_cast<float>(tiles - 1));
        first = static_cast<int>(clamped);
        second = std::min(first + 1, tiles - 1);
        weight = clamped - static_cast<float>(first);
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    float fx = 0, fy = 0;
    locate(x, across_, x0, x1, fx);
    locate(y, down_, y0, y1, fy);
    auto blend = [&](const std::vector<uint8_t> &map) {
        const size_t top = static_cast<size_t>(y0) * across_,
                     bottom = static_cast<size_t>(y1) * across_;
        const float upper = map[top + x0] + fx * (map[top + x1] - map[top + x0]);
        const float lower = map[bottom + x0] + fx * (map[bottom + x1] - map[bottom + x0]);
        return static_cast<uint8_t>(std::clamp(upper + fy * (lower - upper) + 0.5f, 0.0f, 255.0f));
    };
    return MakeRGBQuad(blend(red_), blend(green_), blend(blue_));
}

} // namespace cleaning
