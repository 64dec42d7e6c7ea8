// The finishing step after the library's peeling; see border_finishing.h.
#include "border_finishing.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "pix_bridge.h"

namespace cleaning {

namespace {

// A view of one edge of the page: position p along it and depth d into the page, counted
// from the first line inside the white frame, mapped to pixel coordinates.
struct EdgeView {
    Edge edge;
    int width, height;
    PerEdge<uint32_t> frame;

    int Positions() const {
        return edge == kTop || edge == kBottom
                   ? width - static_cast<int>(frame[kLeft] + frame[kRight])
                   : height - static_cast<int>(frame[kTop] + frame[kBottom]);
    }
    void At(int p, int d, int &x, int &y) const {
        switch (edge) {
        case kTop:
            x = static_cast<int>(frame[kLeft]) + p;
            y = static_cast<int>(frame[kTop]) + d;
            break;
        case kBottom:
            x = static_cast<int>(frame[kLeft]) + p;
            y = height - 1 - static_cast<int>(frame[kBottom]) - d;
            break;
        case kLeft:
            x = static_cast<int>(frame[kLeft]) + d;
            y = static_cast<int>(frame[kTop]) + p;
            break;
        case kRight:
            x = width - 1 - static_cast<int>(frame[kRight]) - d;
            y = static_cast<int>(frame[kTop]) + p;
            break;
        }
    }
};

bool DarkAt(const l_uint32 *data, int words, const EdgeView &view, int p, int d) {
    int x = 0, y = 0;
    view.At(p, d, x, y);
    return x >= 0 && y >= 0 && x < view.width && y < view.height &&
           GET_DATA_BIT(data + static_cast<size_t>(y) * words, x);
}

// How far dark pixels run unbroken from the frame into the page, position by position; a
// run longer than `longest` is cut there (too deep to be band). Only
// runs that start next to a dark pixel the peeling cleared (in `original`, the last cleared
// line) count: anything else at the frame was never joined to a band.
std::vector<int> RunProfile(PIX *page, PIX *original, const EdgeView &view, int longest) {
    const int words = pixGetWpl(page);
    const l_uint32 *data = pixGetData(page);
    const l_uint32 *before = pixGetData(original);
    const int count = std::max(0, view.Positions());
    std::vector<int> depth(static_cast<size_t>(count), 0);
    for (int p = 0; p < count; ++p) {
        if (!DarkAt(before, words, view, p, -1) && !DarkAt(before, words, view, p - 1, -1) &&
            !DarkAt(before, words, view, p + 1, -1))
            continue;
        int d = 0;
        while (d <= longest && DarkAt(data, words, view, p, d))
            ++d;
        depth[static_cast<size_t>(p)] = d;
    }
    return depth;
}

struct Stretch {
    int first, last; // positions along the edge, inclusive
};

struct Judge {
    int allowance;    // depth beyond the frame that any band may have (ragged edges)
    int steepRise;    // a rise between neighbouring positions that no band edge makes
    int maximumDepth; // beyond the frame, from the limit
};

// Splits the run profile into stretches where it is empty, too deep, or rises or falls
// steeply, and gives the stretches that are band: shallow ones, and ones that do not
// stand out as a plateau above both of their neighbours (a picture or a box standing on
// the band does; a sliver tapers away, or lies in a valley between deeper things).
std::vector<Stretch> BandStretches(const std::vector<int> &depth, const Judge &judge) {
    std::vector<Stretch> band;
    const int count = static_cast<int>(depth.size());
    auto usable = [&](int p) { return depth[p] > 0 && depth[p] <= judge.maximumDepth; };
    int p = 0;
    while (p < count) {
        if (!usable(p)) {
            ++p;
            continue;
        }
        const int first = p;
        while (p + 1 < count && usable(p + 1) &&
               std::abs(depth[p + 1] - depth[p]) <= judge.steepRise)
            ++p;
        const int last = p++;
        const int deepest = *std::max_element(depth.begin() + first, depth.begin() + last + 1);
        // The page's corners count as the neighbouring edge's band: never a wall.
        const bool wallBefore = first > 0 && depth[first] - depth[first - 1] > judge.steepRise;
        const bool wallAfter = last + 1 < count && depth[last] - depth[last + 1] > judge.steepRise;
        if (deepest <= judge.allowance || !(wallBefore && wallAfter))
            band.push_back({first, last});
    }
    return band;
}

} // namespace

bool RegionSpansZone(PIX *page, const BOX &zone, bool across) {
    // A search from the dark pixels on the first end, through dark pixels inside the zone
    // only, that stops at the first one on the other end. It visits the regions touching
    // the first end, where finding every region of the zone (pixConnComp) would visit all
    // the text standing in it.
    const int width = pixGetWidth(page), height = pixGetHeight(page);
    if (zone.w <= 0 || zone.h <= 0 || zone.x < 0 || zone.y < 0 || zone.x + zone.w > width ||
        zone.y + zone.h > height)
        return false;
    const int words = pixGetWpl(page);
    const l_uint32 *data = pixGetData(page);
    auto dark = [&](int x, int y) {
        return GET_DATA_BIT(data + static_cast<size_t>(zone.y + y) * words, zone.x + x) != 0;
    };
    std::vector<uint64_t> seen((static_cast<size_t>(zone.w) * zone.h + 63) / 64, 0);
    auto visit = [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * zone.w + x;
        const bool first = (seen[i / 64] >> (i % 64) & 1) == 0;
        seen[i / 64] |= uint64_t{1} << (i % 64);
        return first;
    };
    std::vector<std::pair<int, int>> pending;
    const int ends = across ? zone.h : zone.w;
    for (int i = 0; i < ends; ++i) {
        const int x = across ? 0 : i, y = across ? i : 0;
        if (dark(x, y) && visit(x, y))
            pending.emplace_back(x, y);
    }
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (across ? x == zone.w - 1 : y == zone.h - 1)
            return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < zone.w && ny < zone.h && dark(nx, ny) &&
                    visit(nx, ny))
                    pending.emplace_back(nx, ny);
            }
    }
    return false;
}

namespace {

// A dark strip that runs from one edge's frame to the opposite one, close to a third edge
// (a book's page edges, the shadow beside a page), is a band of that third edge that a
// light gap kept from meeting its frame, if it is on average at least a quarter of
// `thickest` thick (a printed rule is thinner). Each edge's zone, between its frame and its
// limit, is searched only when both opposite frame lines hold something dark there.
void TakeEdgeStrips(PIX *page, const PerEdge<uint32_t> &frame, const PerEdge<uint32_t> &limit,
                    int thickest, uint64_t &taken, PerEdge<uint32_t> &reach) {
    const int width = pixGetWidth(page);
    const int height = pixGetHeight(page);
    const int innerLeft = static_cast<int>(frame[kLeft]);
    const int innerTop = static_cast<int>(frame[kTop]);
    const int innerWidth = width - innerLeft - static_cast<int>(frame[kRight]);
    const int innerHeight = height - innerTop - static_cast<int>(frame[kBottom]);
    for (Edge edge : kEdges) {
        if (frame[edge] >= limit[edge])
            continue;
        const int depth = static_cast<int>(limit[edge] - frame[edge]);
        const bool across = edge == kTop || edge == kBottom; // strips run left to right
        const int zoneX = edge == kRight ? width - static_cast<int>(limit[kRight]) : innerLeft;
        const int zoneY = edge == kBottom ? height - static_cast<int>(limit[kBottom]) : innerTop;
        const int zoneW = across ? innerWidth : depth;
        const int zoneH = across ? depth : innerHeight;
        if (zoneW <= 0 || zoneH <= 0)
            continue;
        // Both ends of such a strip lie on the opposite frame lines.
        BOX *endA = across ? boxCreate(zoneX, zoneY, 1, zoneH) : boxCreate(zoneX, zoneY, zoneW, 1);
        BOX *endB = across ? boxCreate(zoneX + zoneW - 1, zoneY, 1, zoneH)
                           : boxCreate(zoneX, zoneY + zoneH - 1, zoneW, 1);
        l_int32 countA = 0, countB = 0;
        pixCountPixelsInRect(page, endA, &countA, nullptr);
        pixCountPixelsInRect(page, endB, &countB, nullptr);
        boxDestroy(&endA);
        boxDestroy(&endB);
        if (countA == 0 || countB == 0)
            continue;
        if (!RegionSpansZone(page, BOX{zoneX, zoneY, zoneW, zoneH, 0}, across))
            continue;
        BOX *zoneBox = boxCreate(zoneX, zoneY, zoneW, zoneH);
        PixPtr zone(pixClipRectangle(page, zoneBox, nullptr));
        boxDestroy(&zoneBox);
        if (!zone)
            continue;
        PIXA *regions = nullptr;
        BOXA *boxes = pixConnComp(zone.get(), &regions, 8);
        const int count = boxes ? boxaGetCount(boxes) : 0;
        for (int i = 0; i < count; ++i) {
            l_int32 x = 0, y = 0, w = 0, h = 0;
            boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
            const bool spans = across ? x == 0 && x + w == zoneW : y == 0 && y + h == zoneH;
            // It must end inside the zone on the page's side, or it goes on into the page.
            const bool inside = edge == kTop      ? y + h < zoneH
                                : edge == kBottom ? y > 0
                                : edge == kLeft   ? x + w < zoneW
                                                  : x > 0;
            if (!spans || !inside)
                continue;
            PixPtr region(pixaGetPix(regions, i, L_CLONE));
            if (!region)
                continue;
            // A printed rule is a thin line; the strips beside a page are thick.
            l_int32 dark = 0;
            pixCountPixels(region.get(), &dark, nullptr);
            if (4 * dark < thickest * (across ? w : h))
                continue;
            taken += static_cast<uint64_t>(dark); // still on the page, so not yet taken
            pixRasterop(page, zoneX + x, zoneY + y, w, h, PIX_SUBTRACT, region.get(), 0, 0);
            const uint32_t strip = edge == kTop      ? static_cast<uint32_t>(zoneY + y + h)
                                   : edge == kBottom ? static_cast<uint32_t>(height - zoneY - y)
                                   : edge == kLeft   ? static_cast<uint32_t>(zoneX + x + w)
                                                     : static_cast<uint32_t>(width - zoneX - x);
            reach[edge] = std::max(reach[edge], strip);
        }
        boxaDestroy(&boxes);
        pixaDestroy(&regions);
    }
}

} // namespace

int BandAllowance(int width, int height) {
    return std::max(16, std::min(width, height) / 50);
}

PerEdge<uint32_t> WhiteBands(PIX *page) {
    // A word at a time: the rows from the top and bottom until one holds anything, and in
    // the rows between, each row's first and last dark word.
    const int width = pixGetWidth(page), height = pixGetHeight(page);
    const int words = pixGetWpl(page);
    const l_uint32 *data = pixGetData(page);
    const l_uint32 lastMask = width % 32 ? ~(0xFFFFFFFFu >> (width % 32)) : 0xFFFFFFFFu;
    auto row = [&](int y) { return data + static_cast<size_t>(y) * words; };
    auto word = [&](const l_uint32 *line, int w) {
        return w == words - 1 ? line[w] & lastMask : line[w];
    };
    auto blank = [&](int y) {
        const l_uint32 *line = row(y);
        for (int w = 0; w < words; ++w)
            if (word(line, w) != 0)
                return false;
        return true;
    };
    int top = 0;
    while (top < height && blank(top))
        ++top;
    if (top == height)
        return {static_cast<uint32_t>(height), static_cast<uint32_t>(height),
                static_cast<uint32_t>(width), static_cast<uint32_t>(width)};
    int bottom = height - 1;
    while (blank(bottom))
        --bottom;
    int left = width, right = -1; // the leftmost and rightmost dark pixel
    for (int y = top; y <= bottom; ++y) {
        const l_uint32 *line = row(y);
        int w = 0;
        while (w < words && w * 32 <= left && word(line, w) == 0)
            ++w;
        if (w < words && w * 32 <= left)
            left = std::min(left, w * 32 + std::countl_zero(word(line, w)));
        w = words - 1;
        while (w >= 0 && w * 32 + 31 >= right && word(line, w) == 0)
            --w;
        if (w >= 0 && w * 32 + 31 >= right)
            right = std::max(right, w * 32 + 31 - std::countr_zero(word(line, w)));
    }
    return {static_cast<uint32_t>(top), static_cast<uint32_t>(height - 1 - bottom),
            static_cast<uint32_t>(left), static_cast<uint32_t>(width - 1 - right)};
}

FinishingOutcome FinishBorders(PIX *original, PIX *peeled, const PerEdge<uint32_t> &limit) {
    FinishingOutcome outcome;
    const int width = pixGetWidth(peeled);
    const int height = pixGetHeight(peeled);
    l_int32 empty = 1;
    if (pixZero(peeled, &empty) != 0 || empty)
        return outcome;
    // Everything dark still joined to what the peeling cleared starts right at the white
    // frame it left.
    const PerEdge<uint32_t> frame = WhiteBands(peeled);
    const int allowance = BandAllowance(width, height);

    // All four edges judge the same picture before anything goes, so that one edge's runs
    // cannot cut another edge's band loose from its frame; a second round then takes what
    // only became reachable (the corner where two bands overlap).
    const int words = pixGetWpl(peeled);
    l_uint32 *data = pixGetData(peeled);
    struct Found {
        EdgeView view;
        std::vector<int> depth;
        std::vector<Stretch> stretches;
    };
    for (int round = 0; round < 2; ++round) {
        std::vector<Found> found;
        for (Edge edge : kEdges) {
            if (frame[edge] == 0 || frame[edge] >= limit[edge])
                continue;
            const EdgeView view{edge, width, height, frame};
            Judge judge{allowance, 2 * allowance, static_cast<int>(limit[edge] - frame[edge])};
            std::vector<int> depth = RunProfile(peeled, original, view, judge.maximumDepth);
            std::vector<Stretch> stretches = BandStretches(depth, judge);
            found.push_back({view, std::move(depth), std::move(stretches)});
        }
        for (const Found &f : found)
            for (const Stretch &stretch : f.stretches)
                for (int p = stretch.first; p <= stretch.last; ++p) {
                    for (int d = 0; d < f.depth[p]; ++d) {
                        int x = 0, y = 0;
                        f.view.At(p, d, x, y);
                        l_uint32 *line = data + static_cast<size_t>(y) * words;
                        if (GET_DATA_BIT(line, x)) {
                            CLEAR_DATA_BIT(line, x);
                            ++outcome.removed;
                        }
                    }
                    const Edge edge = f.view.edge;
                    outcome.reach[edge] = std::max(outcome.reach[edge],
                                                   frame[edge] + static_cast<uint32_t>(f.depth[p]));
                }
    }
    TakeEdgeStrips(peeled, frame, limit, allowance, outcome.removed, outcome.reach);
    return outcome;
}

} // namespace cleaning
