// Reduction of colour and grey pages to 1 bit; see binarise.h.
#include "binarise.h"

#include <algorithm>
#include <charconv>

#include "pix_bridge.h"

namespace cli::pipeline {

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

// A copy of `map` with its last column repeated `across` times and its last row `down`
// times.
PixPtr RepeatLastTile(PIX *map, int across, int down) {
    const int width = pixGetWidth(map);
    const int height = pixGetHeight(map);
    PixPtr wider(pixCreate(width + across, height + down, pixGetDepth(map)));
    if (!wider)
        return nullptr;
    pixRasterop(wider.get(), 0, 0, width, height, PIX_SRC, map, 0, 0);
    for (int x = width; x < width + across; ++x)
        pixRasterop(wider.get(), x, 0, 1, height, PIX_SRC, wider.get(), width - 1, 0);
    for (int y = height; y < height + down; ++y)
        pixRasterop(wider.get(), 0, y, width + across, 1, PIX_SRC, wider.get(), 0, height - 1);
    return wider;
}

// The paper-brightness map is made from a half-size copy (a quarter of the pixels to
// look at) and applied to the full page.
PixPtr NormaliseBackground(PIX *grey) {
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
    // An odd width or height loses a pixel in the half-size copy, and with it possibly a
    // tile: repeat the last tile so that the map covers every pixel of the page.
    const int tilesAcross = (pixGetWidth(grey) + kTileWidth - 1) / kTileWidth;
    const int tilesDown = (pixGetHeight(grey) + kTileHeight - 1) / kTileHeight;
    const int missingAcross = tilesAcross - pixGetWidth(inverse.get());
    const int missingDown = tilesDown - pixGetHeight(inverse.get());
    if (missingAcross > 0 || missingDown > 0) {
        inverse =
            RepeatLastTile(inverse.get(), std::max(0, missingAcross), std::max(0, missingDown));
        if (!inverse)
            return nullptr;
    }
    return PixPtr(pixApplyInvBackgroundGrayMap(grey, inverse.get(), kTileWidth, kTileHeight));
}

PixPtr Threshold(const CxImage &page, const ThresholdSettings &settings) {
    PixPtr grey = GreyOf(page);
    if (!grey)
        return nullptr;
    if (settings.rule == ThresholdRule::Fixed)
        return PixPtr(pixThresholdToBinary(grey.get(), settings.level));
    PixPtr normalised = NormaliseBackground(grey.get());
    if (!normalised) // a page too small for a map of its paper
        return PixPtr(pixThresholdToBinary(grey.get(), 128));
    return PixPtr(pixThresholdToBinary(normalised.get(), kInkLevel));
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

} // namespace cli::pipeline
