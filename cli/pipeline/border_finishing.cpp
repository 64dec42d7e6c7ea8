// The finishing step after the library's peeling; see border_finishing.h.
#include "border_finishing.h"

#include <algorithm>
#include <vector>

#include "pix_bridge.h"

namespace cli::pipeline {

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

// How far dark pixels run unbroken from the frame into the page, position by position;
// a run longer than `longest` is cut there (it is too deep to be band anyway).
std::vector<int> RunProfile(PIX *remnant, const EdgeView &view, int longest) {
    const int words = pixGetWpl(remnant);
    const l_uint32 *data = pixGetData(remnant);
    std::vector<int> depth(static_cast<size_t>(std::max(0, view.Positions())), 0);
    for (size_t p = 0; p < depth.size(); ++p) {
        int d = 0;
        for (; d <= longest; ++d) {
            int x = 0, y = 0;
            view.At(static_cast<int>(p), d, x, y);
            if (x < 0 || y < 0 || x >= view.width || y >= view.height ||
                !GET_DATA_BIT(data + static_cast<size_t>(y) * words, x))
                break;
        }
        depth[p] = d;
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

// A dark strip that runs from one edge's frame to the opposite one, close to a third edge
// (a book's page edges, the shadow beside a page), is a band of that third edge that a
// light gap kept from meeting its frame. Such strips are moved from `remnant` to `taken`.
void TakeEdgeStrips(PIX *remnant, const PerEdge<uint32_t> &frame, const PerEdge<uint32_t> &limit,
                    PIX *taken, PerEdge<uint32_t> &reach) {
    const int width = pixGetWidth(remnant);
    const int height = pixGetHeight(remnant);
    PIXA *regions = nullptr;
    BOXA *boxes = pixConnComp(remnant, &regions, 8);
    const int count = boxes ? boxaGetCount(boxes) : 0;
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        const bool spansDown = y == static_cast<int>(frame[kTop]) &&
                               y + h == height - static_cast<int>(frame[kBottom]);
        const bool spansAcross =
            x == static_cast<int>(frame[kLeft]) && x + w == width - static_cast<int>(frame[kRight]);
        const PerEdge<uint32_t> strip = {
            spansAcross && y + h <= static_cast<int>(limit[kTop]) ? static_cast<uint32_t>(y + h)
                                                                  : 0,
            spansAcross && y >= height - static_cast<int>(limit[kBottom])
                ? static_cast<uint32_t>(height - y)
                : 0,
            spansDown && x + w <= static_cast<int>(limit[kLeft]) ? static_cast<uint32_t>(x + w) : 0,
            spansDown && x >= width - static_cast<int>(limit[kRight])
                ? static_cast<uint32_t>(width - x)
                : 0};
        for (Edge edge : kEdges) {
            if (strip[edge] == 0)
                continue;
            PixPtr region(pixaGetPix(regions, i, L_CLONE));
            if (!region)
                break;
            pixRasterop(taken, x, y, w, h, PIX_PAINT, region.get(), 0, 0);
            pixRasterop(remnant, x, y, w, h, PIX_SUBTRACT, region.get(), 0, 0);
            reach[edge] = std::max(reach[edge], strip[edge]);
            break;
        }
    }
    boxaDestroy(&boxes);
    pixaDestroy(&regions);
}

// The runs leave the band's frayed inner edge behind as specks that touched it only
// sideways. Small pieces of what is left that touch what was taken go with it.
void TakeLooseSpecks(PIX *remnant, PIX *taken, int largest) {
    PixPtr near(pixDilateBrick(nullptr, taken, 3, 3));
    if (!near)
        return;
    pixAnd(near.get(), near.get(), remnant);
    PixPtr touching(pixSeedfillBinary(nullptr, near.get(), remnant, 8));
    if (!touching)
        return;
    l_int32 changed = 0;
    PixPtr specks(pixSelectBySize(touching.get(), largest, largest, 8, L_SELECT_IF_BOTH,
                                  L_SELECT_IF_LTE, &changed));
    if (specks)
        pixOr(taken, taken, specks.get());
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
    cleared.reset(); // a page's worth each: hold no more of them than needed
    band.reset();
    PixPtr taken(pixCreate(width, height, 1));
    if (!remnant || !taken) {
        outcome.failed = true;
        return outcome;
    }
    // Everything dark still connected to what the peeling cleared starts right at the
    // white frame it left.
    const PerEdge<uint32_t> frame = WhiteBands(peeled);
    const int allowance = std::max(16, std::min(width, height) / 50);

    TakeEdgeStrips(remnant.get(), frame, limit, taken.get(), outcome.reach);
    // All four edges judge the same picture before anything goes, so that one edge's runs
    // cannot cut another edge's band loose from its frame; a second round then takes what
    // only became reachable (the corner where two bands overlap).
    const int words = pixGetWpl(remnant.get());
    l_uint32 *data = pixGetData(remnant.get());
    l_uint32 *takenData = pixGetData(taken.get());
    struct Found {
        EdgeView view;
        std::vector<int> depth;
        std::vector<Stretch> stretches;
    };
    for (int round = 0; round < 2; ++round) {
        std::vector<Found> found;
        for (Edge edge : kEdges) {
            if (frame[edge] >= limit[edge])
                continue;
            const EdgeView view{edge, width, height, frame};
            Judge judge{allowance, 2 * allowance, static_cast<int>(limit[edge] - frame[edge])};
            std::vector<int> depth = RunProfile(remnant.get(), view, judge.maximumDepth);
            std::vector<Stretch> stretches = BandStretches(depth, judge);
            found.push_back({view, std::move(depth), std::move(stretches)});
        }
        for (const Found &f : found)
            for (const Stretch &stretch : f.stretches)
                for (int p = stretch.first; p <= stretch.last; ++p) {
                    for (int d = 0; d < f.depth[p]; ++d) {
                        int x = 0, y = 0;
                        f.view.At(p, d, x, y);
                        CLEAR_DATA_BIT(data + static_cast<size_t>(y) * words, x);
                        SET_DATA_BIT(takenData + static_cast<size_t>(y) * words, x);
                    }
                    const Edge edge = f.view.edge;
                    outcome.reach[edge] = std::max(outcome.reach[edge],
                                                   frame[edge] + static_cast<uint32_t>(f.depth[p]));
                }
    }

    TakeLooseSpecks(remnant.get(), taken.get(), allowance / 2);

    l_int32 removed = 0;
    pixCountPixels(taken.get(), &removed, nullptr);
    outcome.removed = static_cast<uint64_t>(removed);
    pixSubtract(peeled, peeled, taken.get());
    return outcome;
}

} // namespace cli::pipeline
