// The finishing step after the library's peeling; see border_finishing.h.
#include "border_finishing.h"

#include <algorithm>
#include <vector>

#include "pix_bridge.h"

namespace cli::pipeline {

namespace {

// The extent of a region (a component's own bitmap) per row and per column.
struct Extent {
    std::vector<int> firstRow, lastRow;       // per column
    std::vector<int> firstColumn, lastColumn; // per row
};

Extent MeasureExtent(PIX *region) {
    const int width = pixGetWidth(region);
    const int height = pixGetHeight(region);
    Extent e{std::vector<int>(width, height), std::vector<int>(width, -1),
             std::vector<int>(height, width), std::vector<int>(height, -1)};
    const int words = pixGetWpl(region);
    const l_uint32 *data = pixGetData(region);
    for (int y = 0; y < height; ++y) {
        const l_uint32 *line = data + static_cast<size_t>(y) * words;
        for (int w = 0; w < words; ++w) {
            if (line[w] == 0)
                continue;
            for (int bit = 0; bit < 32; ++bit) {
                if (!(line[w] & (0x80000000u >> bit)))
                    continue;
                const int x = 32 * w + bit;
                e.firstRow[x] = std::min(e.firstRow[x], y);
                e.lastRow[x] = std::max(e.lastRow[x], y);
                e.firstColumn[y] = std::min(e.firstColumn[y], x);
                e.lastColumn[y] = std::max(e.lastColumn[y], x);
            }
        }
    }
    return e;
}

// How far the region reaches beyond the white frame, position by position along `edge`
// (columns for top and bottom, rows for left and right).
std::vector<int> DepthProfile(const Extent &e, Edge edge, int width, int height) {
    std::vector<int> depth;
    if (edge == kTop)
        for (int last : e.lastRow)
            depth.push_back(last + 1);
    else if (edge == kBottom)
        for (int first : e.firstRow)
            depth.push_back(height - first);
    else if (edge == kLeft)
        for (int last : e.lastColumn)
            depth.push_back(last + 1);
    else
        for (int first : e.firstColumn)
            depth.push_back(width - first);
    return depth;
}

// Whether the region starts right at the white frame, position by position along `edge`.
// A band's remnant does all along its length; a word or a picture cut by the frame only
// where its strokes cross it.
std::vector<bool> Attached(const Extent &e, Edge edge, int width, int height) {
    std::vector<bool> attached;
    if (edge == kTop)
        for (int first : e.firstRow)
            attached.push_back(first == 0);
    else if (edge == kBottom)
        for (int last : e.lastRow)
            attached.push_back(last == height - 1);
    else if (edge == kLeft)
        for (int first : e.firstColumn)
            attached.push_back(first == 0);
    else
        for (int last : e.lastColumn)
            attached.push_back(last == width - 1);
    return attached;
}

struct Stretch {
    int first, last; // positions along the edge, inclusive
};

struct Judge {
    int allowance;    // depth beyond the frame that any band may have (ragged edges)
    int steepRise;    // a rise between neighbouring positions that no band edge makes
    int maximumDepth; // beyond the frame, from the limit
    bool openAtStart; // the region's first position meets the neighbouring edge's frame
    bool openAtEnd;
};

// Splits the profile where it rises or falls steeply and gives the stretches that are
// band: shallow ones, and ones that are not walled in by steep sides at both ends.
std::vector<Stretch> BandStretches(const std::vector<int> &depth, const std::vector<bool> &attached,
                                   const Judge &judge) {
    std::vector<Stretch> band;
    const int count = static_cast<int>(depth.size());
    int first = 0;
    for (int i = 0; i < count; ++i) {
        const bool cut = i + 1 == count || std::abs(depth[i + 1] - depth[i]) > judge.steepRise;
        if (!cut)
            continue;
        int deepest = *std::max_element(depth.begin() + first, depth.begin() + i + 1);
        // A stretch's side is steep where the profile jumps, or where the region ends
        // deep inside the page away from the neighbouring edge.
        bool steepStart = first > 0 || (!judge.openAtStart && depth[first] > judge.allowance);
        bool steepEnd = i + 1 < count || (!judge.openAtEnd && depth[i] > judge.allowance);
        bool shallow = deepest <= judge.allowance;
        const auto attachedCount =
            std::count(attached.begin() + first, attached.begin() + i + 1, true);
        bool solid = 5 * attachedCount >= 4 * (i + 1 - first);
        if (deepest <= judge.maximumDepth && (shallow || (solid && !(steepStart && steepEnd))))
            band.push_back({first, i});
        first = i + 1;
    }
    return band;
}

} // namespace

PerEdge<uint32_t> WhiteBands(PIX *page) {
    const auto width = static_cast<uint32_t>(pixGetWidth(page));
    const auto height = static_cast<uint32_t>(pixGetHeight(page));
    l_int32 top = 0, bottom = 0, left = 0, right = 0;
    if (pixScanForForeground(page, nullptr, L_FROM_TOP, &top) != 0)
        return {height, height, width, width};
    pixScanForForeground(page, nullptr, L_FROM_BOT, &bottom);
    pixScanForForeground(page, nullptr, L_FROM_LEFT, &left);
    pixScanForForeground(page, nullptr, L_FROM_RIGHT, &right);
    return {static_cast<uint32_t>(top), height - 1 - static_cast<uint32_t>(bottom),
            static_cast<uint32_t>(left), width - 1 - static_cast<uint32_t>(right)};
}

FinishingOutcome FinishBorders(PIX *original, PIX *peeled, const PerEdge<uint32_t> &limit) {
    FinishingOutcome outcome;
    const int width = pixGetWidth(peeled);
    const int height = pixGetHeight(peeled);
    l_int32 empty = 1;
    if (pixZero(peeled, &empty) != 0 || empty)
        return outcome;
    PixPtr cleared(pixSubtract(nullptr, original, peeled));
    PixPtr band(cleared ? pixSeedfillBinary(nullptr, cleared.get(), original, 8) : nullptr);
    PixPtr remnant(band ? pixAnd(nullptr, band.get(), peeled) : nullptr);
    PixPtr taken(pixCreate(width, height, 1));
    if (!remnant || !taken) {
        outcome.failed = true;
        return outcome;
    }
    // Everything dark still connected to what the peeling cleared starts right at the
    // white frame it left.
    const PerEdge<uint32_t> frame = WhiteBands(peeled);
    const int allowance = std::max(16, std::min(width, height) / 50);

    PIXA *regions = nullptr;
    BOXA *boxes = pixConnComp(remnant.get(), &regions, 8);
    const int count = boxes ? boxaGetCount(boxes) : 0;
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        const PerEdge<bool> touches = {
            y == static_cast<int>(frame[kTop]), y + h == height - static_cast<int>(frame[kBottom]),
            x == static_cast<int>(frame[kLeft]), x + w == width - static_cast<int>(frame[kRight])};
        if (!touches[kTop] && !touches[kBottom] && !touches[kLeft] && !touches[kRight])
            continue;
        PixPtr region(pixaGetPix(regions, i, L_CLONE));
        if (!region)
            continue;
        // A dark strip that runs from one edge's frame to the opposite one, close to a
        // third edge (a book's page edges, the shadow beside a page), is a band of that
        // third edge that a light gap kept from meeting its frame.
        const bool spansDown = touches[kTop] && touches[kBottom];
        const bool spansAcross = touches[kLeft] && touches[kRight];
        const PerEdge<bool> strip = {spansAcross && y + h <= static_cast<int>(limit[kTop]),
                                     spansAcross && y >= height - static_cast<int>(limit[kBottom]),
                                     spansDown && x + w <= static_cast<int>(limit[kLeft]),
                                     spansDown && x >= width - static_cast<int>(limit[kRight])};
        if (auto edge = std::find(strip.begin(), strip.end(), true); edge != strip.end()) {
            pixRasterop(taken.get(), x, y, w, h, PIX_PAINT, region.get(), 0, 0);
            const auto which = static_cast<size_t>(edge - strip.begin());
            const uint32_t reach = which == kTop      ? static_cast<uint32_t>(y + h)
                                   : which == kBottom ? static_cast<uint32_t>(height - y)
                                   : which == kLeft   ? static_cast<uint32_t>(x + w)
                                                      : static_cast<uint32_t>(width - x);
            outcome.reach[which] = std::max(outcome.reach[which], reach);
            continue;
        }
        const Extent extent = MeasureExtent(region.get());
        for (Edge edge : kEdges) {
            if (!touches[edge])
                continue;
            const bool alongRows = edge == kTop || edge == kBottom;
            Judge judge;
            judge.allowance = allowance;
            judge.steepRise = 2 * allowance;
            judge.maximumDepth = static_cast<int>(limit[edge]) - static_cast<int>(frame[edge]);
            judge.openAtStart = alongRows ? x == static_cast<int>(frame[kLeft])
                                          : y == static_cast<int>(frame[kTop]);
            judge.openAtEnd = alongRows ? x + w == width - static_cast<int>(frame[kRight])
                                        : y + h == height - static_cast<int>(frame[kBottom]);
            const std::vector<int> depth = DepthProfile(extent, edge, w, h);
            const std::vector<bool> attached = Attached(extent, edge, w, h);
            for (const Stretch &s : BandStretches(depth, attached, judge)) {
                const int span = s.last - s.first + 1;
                if (alongRows)
                    pixRasterop(taken.get(), x + s.first, y, span, h, PIX_PAINT, region.get(),
                                s.first, 0);
                else
                    pixRasterop(taken.get(), x, y + s.first, w, span, PIX_PAINT, region.get(), 0,
                                s.first);
                const int deepest =
                    *std::max_element(depth.begin() + s.first, depth.begin() + s.last + 1);
                outcome.reach[edge] =
                    std::max(outcome.reach[edge], frame[edge] + static_cast<uint32_t>(deepest));
            }
        }
    }
    boxaDestroy(&boxes);
    pixaDestroy(&regions);

    l_int32 removed = 0;
    pixCountPixels(taken.get(), &removed, nullptr);
    outcome.removed = static_cast<uint64_t>(removed);
    pixSubtract(peeled, peeled, taken.get());
    return outcome;
}

} // namespace cli::pipeline
