// Reduction of colour and grey pages to 1 bit; see binarise.h.
#include "binarise.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "pix_bridge.h"

namespace cleaning {

namespace {

// Tiles of the paper-brightness map at full resolution, about 1 mm at 300 dpi: small
// enough to follow a shadow across a line of text, large enough to hold some paper.
constexpr int kTileWidth = 16;
constexpr int kTileHeight = 16;
// Pixels darker than this are never taken for paper when the map is made; tiles without
// enough paper (inside a dark band) take the brightness of their neighbours, so a band
// stays dark after the division.
constexpr int kPaperFloor = 100;
constexpr int kPaperPixelsPerTile = 12; // of the 64 in a tile of the half-size image
// The paper is normalised to this level; ink is what stays below kInkLevel.
constexpr int kPaperLevel = 200;
constexpr int kInkLevel = 130;

// Ink where the grey level, divided by the paper's brightness and scaled to kPaperLevel,
// stays below kInkLevel. The inverse map holds per tile the factor 256 * kPaperLevel /
// paper, so a pixel is ink exactly when grey * factor < 256 * kInkLevel: one cut-off grey
// level per tile, and no normalised copy of the page.
PixPtr ThresholdThroughMap(PIX *grey, PIX *inverse) {
    const int width = pixGetWidth(grey);
    const int height = pixGetHeight(grey);
    PixPtr dark(pixCreate(width, height, 1));
    if (!dark)
        return nullptr;
    const int tilesAcross = pixGetWidth(inverse);
    const int tilesDown = pixGetHeight(inverse);
    std::vector<int> cut(static_cast<size_t>(tilesAcross));
    const int greyWords = pixGetWpl(grey), darkWords = pixGetWpl(dark.get());
    const int mapWords = pixGetWpl(inverse);
    const l_uint32 *greyData = pixGetData(grey);
    const l_uint32 *mapData = pixGetData(inverse);
    l_uint32 *darkData = pixGetData(dark.get());
    constexpr int kInkProduct = 256 * kInkLevel;
    for (int y = 0; y < height; ++y) {
        if (y % kTileHeight == 0) {
            const l_uint32 *mapLine =
                mapData + static_cast<size_t>(std::min(y / kTileHeight, tilesDown - 1)) * mapWords;
            for (int t = 0; t < tilesAcross; ++t) {
                const int factor = static_cast<int>(GET_DATA_TWO_BYTES(mapLine, t));
                cut[static_cast<size_t>(t)] =
                    factor == 0 ? 256 : (kInkProduct + factor - 1) / factor;
            }
        }
        const l_uint32 *greyLine = greyData + static_cast<size_t>(y) * greyWords;
        l_uint32 *darkLine = darkData + static_cast<size_t>(y) * darkWords;
        for (int x0 = 0; x0 < width; x0 += 32) {
            l_uint32 word = 0;
            const int end = std::min(width, x0 + 32);
            for (int x = x0; x < end; ++x) {
                const int limit =
                    cut[static_cast<size_t>(std::min(x / kTileWidth, tilesAcross - 1))];
                if (static_cast<int>(GET_DATA_BYTE(greyLine, x)) < limit)
                    word |= 0x80000000u >> (x - x0);
            }
            darkLine[x0 / 32] = word;
        }
    }
    return dark;
}

// The paper-brightness map is made from a half-size copy (a quarter of the pixels to
// look at) and applied to the full page.
PixPtr NormaliseAndThreshold(PIX *grey) {
    PixPtr half(pixScaleAreaMap2(grey));
    if (!half)
        return nullptr;
    PIX *map = nullptr;
    if (pixGetBackgroundGrayMap(half.get(), nullptr, kTileWidth / 2, kTileHeight / 2, kPaperFloor,
                                kPaperPixelsPerTile, &map) != 0)
        return nullptr;
    PixPtr paper(map);
    PixPtr inverse(pixGetInvBackgroundMap(paper.get(), kPaperLevel, 2, 1));
    if (!inverse)
        return nullptr;
    return ThresholdThroughMap(grey, inverse.get());
}

PixPtr Threshold(const CxImage &page, const ThresholdSettings &settings) {
    PixPtr grey = GreyOf(page);
    if (!grey)
        return nullptr;
    if (settings.rule == ThresholdRule::Fixed)
        return PixPtr(pixThresholdToBinary(grey.get(), settings.level));
    PixPtr dark = NormaliseAndThreshold(grey.get());
    if (!dark) // a page too small for a map of its paper
        return PixPtr(pixThresholdToBinary(grey.get(), 128));
    return dark;
}

} // namespace

bool ParseThreshold(const std::string &text, ThresholdSettings &settings, std::string &error) {
    if (text == "adaptive") {
        settings.rule = ThresholdRule::Adaptive;
        return true;
    }
    if (text == "nearest") {
        settings.rule = ThresholdRule::Nearest;
        return true;
    }
    int level = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
    if (ec != std::errc() || end != text.data() + text.size() || level < 1 || level > 255) {
        error = "--threshold needs adaptive, nearest or a level from 1 to 255, not '" + text + "'";
        return false;
    }
    settings.rule = ThresholdRule::Fixed;
    settings.level = level;
    return true;
}

bool ReduceToOneBit(CxImage &page, const ThresholdSettings &settings, std::string &error) {
    if (page.GetBpp() == 1)
        return true;
    if (settings.rule == ThresholdRule::Nearest) {
        if (page.DecreaseBpp(1, false, nullptr, 0))
            return true;
        error = page.GetLastError()[0] ? page.GetLastError() : "cannot reduce the page to 1 bit";
        return false;
    }
    SilenceLeptonica();
    PixPtr dark = Threshold(page, settings);
    if (!dark || !StoreDarkPixels(dark.get(), page)) {
        error = "out of memory while reducing the page to black and white";
        return false;
    }
    return true;
}

} // namespace cleaning
