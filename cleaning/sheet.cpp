// The page's own sheet; see sheet.h.
#include "sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "margins.h"

namespace cleaning {

namespace {

// The overview's longer side: enough to follow a page's curved edge and a gutter, small
// enough that every step on it costs next to nothing.
constexpr int kOverviewSide = 512;
// Text is closed away over this share of the overview's longer side (about 4 mm of an A4
// page): letters and lines of print vanish into their paper, the ground around a sheet and
// a gutter's shadow, which are wider, stay.
constexpr int kCloseShare = 15; // per mille
// The paper's brightness: the level this share of the closed overview stays below (most of
// a scan is paper, even a photo with ground around it).
constexpr float kPaperRank = 0.9f;
// Paper is what is at least this share of the brightest paper within kStepReach (per mille
// of the overview's longer side, about 15 mm of an A4 page), and never darker than
// kGroundShare of the page's paper.
constexpr float kPaperShare = 0.8f;
constexpr int kStepReach = 50;
constexpr float kGroundShare = 0.4f;
constexpr float kSolidGroundShare = 0.15f;
// A bright region as large as this share of the largest is a page too (a spread).
constexpr float kSecondPageShare = 0.5f;
// A gutter: the shadow where a book's pages meet, or the dark line between a page and the
// next one lying beside it or below it. It runs across the whole scan with paper on both
// sides, so the bright end of a column's (or row's) levels, the kGutterBrightRank share,
// dips there: by kGutterDepth below the paper within kStepReach on both sides, at most
// kGutterPaper of the line within kGutterHalfWidth of the dip being paper, at least
// kBesideGutterPaper of a line on each side. A shadow that shallow is still paper by its
// step. Beyond it, what is less than kSecondPageShare of the paper on the gutter's other
// side and runs into the scan's edge (at least kCutByEdge of the scan's outermost lines on
// its side paper) is part of a page cut by that edge, the facing or the next page. A
// spread's two whole pages are about as large and both stay; a sheet on its own has
// ground around it.
// A printed rule or frame thick enough to outlast the closing is ink, not a shadow: the
// middle of a gutter's levels is at least kGutterShadow of the paper beside it.
constexpr float kGutterBrightRank = 0.9f;
constexpr float kGutterDepth = 0.06f;
constexpr float kGutterPaper = 0.55f;
constexpr float kBesideGutterPaper = 0.9f;
constexpr float kCutByEdge = 0.5f;
constexpr float kGutterShadow = 0.5f;
constexpr int kGutterHalfWidth = 2;
// Regions smaller than this share of the overview are never a sheet; a sheet this close to
// the whole scan is the whole scan. A narrow strip along one edge (the shading where a page
// bends down to its binding, a sliver of the table) is more than that and goes.
constexpr float kSmallestSheet = 0.03f;
constexpr float kWholeScan = 0.995f;
// The sheet's edge is moved out by this many overview pixels, so that print close to the
// paper's edge is never judged on a pixel of doubt.
constexpr int kEdgeSafety = 2;
// Text runs on across a sheet's edge found too far in (a page darker on one side): what
// is shaped like content outside the sheet and lies within kBlockGap letter heights of the
// content on it, step by step, is part of its text and stays.
constexpr float kBlockGap = 1.5f;
// Points of the outline down each side.
constexpr int kOutlineRows = 16;

int Factor(int width, int height) {
    return std::max(1, (std::max(width, height) + kOverviewSide - 1) / kOverviewSide);
}

// The page-sized mask of a map `factor` times smaller (nearest pixel; the far rows and
// columns of a page not a multiple of it take the map's last).
PixPtr MaskToPage(PIX *map, int width, int height, int factor) {
    if ((factor & (factor - 1)) == 0) {
        // Quickly: the map with its last row and column repeated once, blown up, cut to size.
        PixPtr padded(pixAddRepeatedBorder(map, 0, 1, 0, 1));
        PixPtr grown(padded ? pixExpandReplicate(padded.get(), factor) : nullptr);
        BOX *box = grown ? boxCreate(0, 0, width, height) : nullptr;
        PixPtr page(box ? pixClipRectangle(grown.get(), box, nullptr) : nullptr);
        boxDestroy(&box);
        if (page && pixGetWidth(page.get()) == width && pixGetHeight(page.get()) == height)
            return page;
    }
    PixPtr page(pixCreate(width, height, 1));
    if (!page)
        return nullptr;
    const int mw = pixGetWidth(map), mh = pixGetHeight(map);
    const int mapWords = pixGetWpl(map), pageWords = pixGetWpl(page.get());
    l_uint32 *data = pixGetData(page.get());
    for (int my = 0; my < mh; ++my) {
        const l_uint32 *mapLine = pixGetData(map) + static_cast<size_t>(my) * mapWords;
        const int firstY = my * factor;
        if (firstY >= height)
            break;
        const int lastY = my == mh - 1 ? height : std::min(height, firstY + factor);
        l_uint32 *line = data + static_cast<size_t>(firstY) * pageWords;
        for (int x = 0; x < width; ++x)
            if (GET_DATA_BIT(mapLine, std::min(mw - 1, x / factor)))
                SET_DATA_BIT(line, x);
        for (int y = firstY + 1; y < lastY; ++y)
            std::copy(line, line + pageWords, data + static_cast<size_t>(y) * pageWords);
    }
    return page;
}

// Cuts, on `paper`, what lies beyond a gutter running down the scan (a valley of `closed`'s
// column brightness with paper on both sides) when it is less than half of the paper on
// the gutter's other side.
void CutBeyondGuttersDown(PIX *closed, PIX *paper, int reach) {
    const int w = pixGetWidth(closed), h = pixGetHeight(closed);
    if (w < 2 * reach + 3 || h < 1)
        return;
    std::vector<float> share(static_cast<size_t>(w), 0.0f), bright(share), middle(share);
    const int closedWords = pixGetWpl(closed), paperWords = pixGetWpl(paper);
    const l_uint32 *levels = pixGetData(closed), *bits = pixGetData(paper);
    std::array<int, 256> histogram{};
    auto levelAt = [&](int rank) {
        int below = 0, level = 0;
        while (level < 255 && below + histogram[static_cast<size_t>(level)] <= rank)
            below += histogram[static_cast<size_t>(level++)];
        return static_cast<float>(level);
    };
    for (int x = 0; x < w; ++x) {
        histogram.fill(0);
        int count = 0;
        for (int y = 0; y < h; ++y) {
            ++histogram[GET_DATA_BYTE(levels + static_cast<size_t>(y) * closedWords, x)];
            count += GET_DATA_BIT(bits + static_cast<size_t>(y) * paperWords, x) != 0;
        }
        bright[static_cast<size_t>(x)] = levelAt(static_cast<int>(kGutterBrightRank * h));
        middle[static_cast<size_t>(x)] = levelAt(h / 2);
        share[static_cast<size_t>(x)] = static_cast<float>(count) / static_cast<float>(h);
    }
    auto paperIn = [&](int from, int to) {
        float sum = 0.0f;
        for (int x = from; x < to; ++x)
            sum += share[static_cast<size_t>(x)];
        return sum;
    };
    for (int x = reach; x < w - reach; ++x) {
        const float floor = bright[static_cast<size_t>(x)];
        float leftBright = 0, rightBright = 0, leftPaper = 0, rightPaper = 0, valleyPaper = 1;
        float leftMiddle = 0, rightMiddle = 0;
        bool lowest = true;
        for (int i = x - reach; i <= x + reach; ++i) {
            const float b = bright[static_cast<size_t>(i)], s = share[static_cast<size_t>(i)];
            lowest = lowest && (i < x ? b > floor : b >= floor);
            if (i < x) {
                leftMiddle = std::max(leftMiddle, middle[static_cast<size_t>(i)]);
                leftBright = std::max(leftBright, b);
                leftPaper = std::max(leftPaper, s);
            } else if (i > x) {
                rightMiddle = std::max(rightMiddle, middle[static_cast<size_t>(i)]);
                rightBright = std::max(rightBright, b);
                rightPaper = std::max(rightPaper, s);
            }
            if (std::abs(i - x) <= kGutterHalfWidth)
                valleyPaper = std::min(valleyPaper, s);
        }
        if (!lowest || valleyPaper > kGutterPaper ||
            std::min(leftPaper, rightPaper) < kBesideGutterPaper ||
            std::min(leftBright, rightBright) < (1.0f + kGutterDepth) * floor ||
            middle[static_cast<size_t>(x)] < kGutterShadow * std::min(leftMiddle, rightMiddle))
            continue;
        const float left = paperIn(0, x), right = paperIn(x + 1, w);
        const float edge = static_cast<float>(kGutterHalfWidth + 1);
        int from = 0, to = 0;
        if (left < kSecondPageShare * right &&
            paperIn(0, kGutterHalfWidth + 1) >= kCutByEdge * edge)
            to = x + 1;
        else if (right < kSecondPageShare * left &&
                 paperIn(w - kGutterHalfWidth - 1, w) >= kCutByEdge * edge)
            from = x, to = w;
        if (to <= from)
            continue;
        pixRasterop(paper, from, 0, to - from, h, PIX_CLR, nullptr, 0, 0);
        std::fill(share.begin() + from, share.begin() + to, 0.0f);
    }
}

// The paper beyond gutters down the scan and across it.
void CutBeyondGutters(PIX *closed, PIX *paper, int reach) {
    CutBeyondGuttersDown(closed, paper, reach);
    PixPtr turnedClosed(pixRotate90(closed, 1));
    PixPtr turnedPaper(turnedClosed ? pixRotate90(paper, 1) : nullptr);
    if (!turnedPaper)
        return;
    CutBeyondGuttersDown(turnedClosed.get(), turnedPaper.get(), reach);
    PixPtr back(pixRotate90(turnedPaper.get(), -1));
    if (back)
        pixCopy(paper, back.get());
}

// The paper of a grey overview (1 = paper), or null when it is a dark picture rather than
// a page on a ground. `side`: the closing that takes text away.
PixPtr PaperOfGrey(PIX *grey, int side) {
    const int w = pixGetWidth(grey), h = pixGetHeight(grey);
    PixPtr closed(pixCloseGray(grey, side, side));
    l_uint32 paperLevel = 0;
    if (!closed || pixGetRankValue(closed.get(), 1, kPaperRank, &paperLevel) != 0 ||
        paperLevel < 48)
        return nullptr;
    // Paper is what is nearly as bright as the brightest paper near it: shading (uneven
    // light, a curved page, vignetting) changes slowly and stays paper, while the ground,
    // a cover's edge and a facing page in the gutter's shadow begin with a step. What is
    // far darker than the page's paper is ground wherever it lies.
    const float floor = kGroundShare * static_cast<float>(paperLevel);
    const int reach = std::max(3, (std::max(w, h) * kStepReach / 1000) | 1);
    PixPtr brightest(pixDilateGray(closed.get(), reach, reach));
    PixPtr paper(brightest ? pixCreate(w, h, 1) : nullptr);
    if (!paper)
        return nullptr;
    const int closedWords = pixGetWpl(closed.get()), paperWords = pixGetWpl(paper.get());
    for (int y = 0; y < h; ++y) {
        const l_uint32 *level = pixGetData(closed.get()) + static_cast<size_t>(y) * closedWords;
        const l_uint32 *near = pixGetData(brightest.get()) + static_cast<size_t>(y) * closedWords;
        l_uint32 *out = pixGetData(paper.get()) + static_cast<size_t>(y) * paperWords;
        for (int x = 0; x < w; ++x) {
            const auto value = static_cast<float>(GET_DATA_BYTE(level, x));
            if (value >= floor && value >= kPaperShare * static_cast<float>(GET_DATA_BYTE(near, x)))
                SET_DATA_BIT(out, x);
        }
    }
    CutBeyondGutters(closed.get(), paper.get(), reach);
    return paper;
}

// The paper of a 1-bit page's overview. Such a page has lost its paper's shades: only a
// nearly solid surround is ground there, never a dense picture or a block of bold print, and
// the brightest paper near a point decides nothing. A closing and a level commute, so the
// overview is cut at the level first and closed as black and white, at a fraction of the
// cost; the page's paper is taken from its brightest in cells of 4 x 4, where text is gone.
PixPtr PaperOfDark(PIX *grey, int side) {
    PixPtr bright(pixScaleGrayMinMax(grey, 4, 4, L_CHOOSE_MAX));
    l_uint32 paperLevel = 0;
    if (!bright || pixGetRankValue(bright.get(), 1, kPaperRank, &paperLevel) != 0 ||
        paperLevel < 48)
        return nullptr;
    const auto level =
        static_cast<l_int32>(std::ceil(kSolidGroundShare * static_cast<float>(paperLevel)));
    PixPtr dark(pixThresholdToBinary(grey, level)); // 1 below the level
    PixPtr paper(dark ? pixInvert(nullptr, dark.get()) : nullptr);
    return paper ? PixPtr(pixCloseSafeBrick(nullptr, paper.get(), side, side)) : nullptr;
}

// The sheet on the overview (1 = sheet), or null when it is the whole scan or none is clear.
PixPtr FindSheetMap(PIX *grey, bool fromDark) {
    const int w = pixGetWidth(grey), h = pixGetHeight(grey);
    const int side = std::max(3, (std::max(w, h) * kCloseShare / 1000) | 1);
    PixPtr paper = fromDark ? PaperOfDark(grey, side) : PaperOfGrey(grey, side);
    if (!paper)
        return nullptr;
    // Thin bright bridges (the rings of a binding, the light stripes of a page stack, a
    // finger's rim) do not join a region to the sheet.
    PixPtr opened(pixOpenBrick(nullptr, paper.get(), side, side));
    if (!opened)
        return nullptr;
    PIXA *parts = nullptr;
    BOXA *boxes = pixConnComp(opened.get(), &parts, 4);
    const int count = boxes ? boxaGetCount(boxes) : 0;
    std::vector<l_int32> areas(static_cast<size_t>(count), 0);
    l_int32 largest = 0;
    for (int i = 0; i < count; ++i) {
        PixPtr part(pixaGetPix(parts, i, L_CLONE));
        if (part)
            pixCountPixels(part.get(), &areas[static_cast<size_t>(i)], nullptr);
        largest = std::max(largest, areas[static_cast<size_t>(i)]);
    }
    const double mapArea = static_cast<double>(w) * h;
    PixPtr sheet(pixCreate(w, h, 1));
    bool any = false;
    for (int i = 0; sheet && i < count; ++i) {
        const l_int32 area = areas[static_cast<size_t>(i)];
        if (area < kSecondPageShare * largest || area < kSmallestSheet * mapArea)
            continue;
        l_int32 x = 0, y = 0, bw = 0, bh = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &bw, &bh);
        PixPtr part(pixaGetPix(parts, i, L_CLONE));
        if (part) {
            pixRasterop(sheet.get(), x, y, bw, bh, PIX_PAINT, part.get(), 0, 0);
            any = true;
        }
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    if (!sheet || !any)
        return nullptr;
    // What the sheet encloses is the sheet's (pictures, dark print, a stamp), and so is the
    // rim the opening took; a notch of the size of the closing is smoothed over.
    PixPtr grown(pixDilateBrick(nullptr, sheet.get(), 2 * kEdgeSafety + 1, 2 * kEdgeSafety + 1));
    PixPtr smooth(grown ? pixCloseSafeBrick(nullptr, grown.get(), side, side) : nullptr);
    PixPtr ground(smooth ? pixInvert(nullptr, smooth.get()) : nullptr);
    PixPtr open(ground ? pixExtractBorderConnComps(ground.get(), 4) : nullptr);
    if (!open || pixInvert(open.get(), open.get()) == nullptr)
        return nullptr;
    l_int32 area = 0;
    pixCountPixels(open.get(), &area, nullptr);
    if (area >= kWholeScan * mapArea || area < kSmallestSheet * mapArea)
        return nullptr;
    return open;
}

// Per row of the sheet map, its first and last pixel, down the right side and up the left.
std::vector<OutlinePoint> Outline(PIX *map, int factor, int width, int height) {
    const int w = pixGetWidth(map), h = pixGetHeight(map);
    const int words = pixGetWpl(map);
    int top = -1, bottom = -1;
    std::vector<int> first(static_cast<size_t>(h), -1), last(static_cast<size_t>(h), -1);
    for (int y = 0; y < h; ++y) {
        const l_uint32 *line = pixGetData(map) + static_cast<size_t>(y) * words;
        for (int x = 0; x < w; ++x)
            if (GET_DATA_BIT(line, x)) {
                if (first[y] < 0)
                    first[y] = x;
                last[y] = x;
            }
        if (first[y] >= 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    std::vector<OutlinePoint> right, left;
    if (top < 0)
        return right;
    auto toPage = [&](int x, int y, bool far, bool below) {
        return OutlinePoint{std::min(width, (x + (far ? 1 : 0)) * factor),
                            std::min(height, (y + (below ? 1 : 0)) * factor)};
    };
    for (int i = 0; i <= kOutlineRows; ++i) {
        int y = top + (bottom - top) * i / kOutlineRows;
        while (first[y] < 0 && y < bottom)
            ++y;
        const bool below = i == kOutlineRows;
        right.push_back(toPage(last[y], y, true, below));
        left.push_back(toPage(first[y], y, false, below));
    }
    right.front().y = left.front().y = top * factor;
    std::reverse(left.begin(), left.end());
    right.insert(right.end(), left.begin(), left.end());
    return right;
}

// The ground (off the sheet map) that does not lie on a run of ground along half of the
// scan's width or height: a dark corner, a wedge, or a shadow bulging into the page from a
// band along its side may be a shadow on the page rather than what surrounds it, so text
// near the sheet's own is kept there. Ground along a whole side (the table, a book's edge, a
// facing page beyond the gutter) is trusted, as far as it runs along that side.
PixPtr DoubtfulGround(PIX *map) {
    const int w = pixGetWidth(map), h = pixGetHeight(map);
    PixPtr ground(pixInvert(nullptr, map));
    PixPtr down(ground ? pixOpenBrick(nullptr, ground.get(), 1, (h + 1) / 2) : nullptr);
    PixPtr across(down ? pixOpenBrick(nullptr, ground.get(), (w + 1) / 2, 1) : nullptr);
    if (!across || !pixOr(down.get(), down.get(), across.get()))
        return nullptr;
    return PixPtr(pixSubtract(nullptr, ground.get(), down.get()));
}

// Letters, words and lines of text: as tall as half a letter to a few letters, and not
// thin like a line. The grain of a gutter's shadow, mostly smaller, does not join a facing
// page's text to the sheet's.
bool LetterLike(int w, int h, int letter) {
    return 2 * std::max(w, h) >= letter && h <= 3 * letter && ShapedLikeContent(w, h, letter);
}

// The blocks of text that reach onto the sheet, on a map `cell` times smaller than the
// page: the letter-like things merged over kBlockGap letter heights, those holding one
// whose middle lies on the sheet.
PixPtr AnchoredBlocks(PIX *cleaned, PIX *sheet, int &cell, int &letter, int &lettersOnSheet) {
    const int width = pixGetWidth(cleaned), height = pixGetHeight(cleaned);
    int reduction = 1;
    PixPtr reduced = ReducedForPieces(cleaned, reduction);
    BOXA *found = reduced ? pixConnCompBB(reduced.get(), 8) : nullptr;
    BOXA *boxes = found && reduction > 1
                      ? boxaTransform(found, 0, 0, static_cast<l_float32>(reduction),
                                      static_cast<l_float32>(reduction))
                      : found;
    if (boxes != found)
        boxaDestroy(&found);
    if (!boxes)
        return nullptr;
    letter = LetterHeight(boxes, width, height);
    cell = 1;
    while (cell < 16 && 4 * cell <= letter)
        cell *= 2;
    const int mapWidth = (width + cell - 1) / cell, mapHeight = (height + cell - 1) / cell;
    PixPtr blocks(letter > 0 ? pixCreate(mapWidth, mapHeight, 1) : nullptr);
    PixPtr seeds(blocks ? pixCreate(mapWidth, mapHeight, 1) : nullptr);
    if (!seeds) {
        boxaDestroy(&boxes);
        return nullptr;
    }
    const int words = pixGetWpl(sheet);
    for (int i = 0; i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        if (!LetterLike(w, h, letter))
            continue;
        const int x0 = x / cell, y0 = y / cell;
        const int mw = (x + w - 1) / cell - x0 + 1, mh = (y + h - 1) / cell - y0 + 1;
        pixRasterop(blocks.get(), x0, y0, mw, mh, PIX_SET, nullptr, 0, 0);
        const int cx = std::min(width - 1, x + w / 2), cy = std::min(height - 1, y + h / 2);
        if (GET_DATA_BIT(pixGetData(sheet) + static_cast<size_t>(cy) * words, cx)) {
            pixRasterop(seeds.get(), x0, y0, mw, mh, PIX_SET, nullptr, 0, 0);
            ++lettersOnSheet;
        }
    }
    boxaDestroy(&boxes);
    const int gap = static_cast<int>(kBlockGap * static_cast<float>(letter)) / cell | 1;
    PixPtr grown(pixDilateBrick(nullptr, blocks.get(), gap, gap));
    return grown ? PixPtr(pixSeedfillBinary(nullptr, seeds.get(), grown.get(), 8)) : nullptr;
}

} // namespace

PageOverview OverviewOfGrey(PIX *grey) {
    PageOverview overview;
    overview.factor = Factor(pixGetWidth(grey), pixGetHeight(grey));
    const float scale = 1.0f / static_cast<float>(overview.factor);
    overview.grey.reset(overview.factor == 1 ? pixCopy(nullptr, grey)
                                             : pixScaleAreaMap(grey, scale, scale));
    return overview;
}

PageOverview OverviewOfDark(PIX *dark) {
    PageOverview overview;
    overview.fromDark = true;
    // A power of two: Leptonica shrinks 1-bit pages to grey by 2, 4, 8 and 16 with tables.
    const int needed = Factor(pixGetWidth(dark), pixGetHeight(dark));
    overview.factor = 1;
    while (overview.factor < needed && overview.factor < 16)
        overview.factor *= 2;
    if (overview.factor == 1) {
        overview.grey.reset(pixConvert1To8(nullptr, dark, 255, 0));
        return overview;
    }
    switch (overview.factor) {
    case 2:
        overview.grey.reset(pixScaleToGray2(dark));
        break;
    case 4:
        overview.grey.reset(pixScaleToGray4(dark));
        break;
    case 8:
        overview.grey.reset(pixScaleToGray8(dark));
        break;
    default:
        overview.grey.reset(pixScaleToGray16(dark));
        break;
    }
    return overview;
}

SheetOutcome ClearOutsideSheet(const PageOverview &overview, PIX *cleaned) {
    SheetOutcome outcome;
    if (!overview.grey)
        return outcome;
    const int width = pixGetWidth(cleaned), height = pixGetHeight(cleaned);
    PixPtr map = FindSheetMap(overview.grey.get(), overview.fromDark);
    if (!map)
        return outcome;
    outcome.found = true;
    outcome.outline = Outline(map.get(), overview.factor, width, height);
    outcome.sheet = MaskToPage(map.get(), width, height, overview.factor);
    PixPtr doubtful = DoubtfulGround(map.get());
    PixPtr outsideDark(outcome.sheet ? pixSubtract(nullptr, cleaned, outcome.sheet.get())
                                     : nullptr);
    l_int32 none = 1;
    if (!outsideDark || pixZero(outsideDark.get(), &none) != 0) {
        outcome.failed = true;
        return outcome;
    }
    if (none)
        return outcome;
    // Every thing with a pixel outside, whole: those lying mostly on the sheet stay.
    PixPtr touching(pixSeedfillBinary(nullptr, outsideDark.get(), cleaned, 8));
    PIXA *parts = nullptr;
    BOXA *boxes = touching ? pixConnComp(touching.get(), &parts, 8) : nullptr;
    PixPtr junk(boxes ? pixCreateTemplate(cleaned) : nullptr);
    if (!junk || !parts) {
        boxaDestroy(&boxes);
        pixaDestroy(&parts);
        outcome.failed = true;
        return outcome;
    }
    int cell = 1, letter = 0, lettersOnSheet = 0, lettersOff = 0;
    PixPtr anchored = AnchoredBlocks(cleaned, outcome.sheet.get(), cell, letter, lettersOnSheet);
    const int count = boxaGetCount(boxes);
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        PixPtr part(pixaGetPix(parts, i, L_CLONE));
        BOX *box = boxaGetBox(boxes, i, L_CLONE);
        PixPtr onSheet(part && box ? pixClipRectangle(outcome.sheet.get(), box, nullptr) : nullptr);
        boxDestroy(&box);
        if (!onSheet)
            continue;
        pixAnd(onSheet.get(), onSheet.get(), part.get());
        l_int32 total = 0, inside = 0;
        pixCountPixels(part.get(), &total, nullptr);
        pixCountPixels(onSheet.get(), &inside, nullptr);
        if (2 * inside >= total) {
            outcome.keptAcross += static_cast<uint64_t>(total - inside);
            continue;
        }
        if (anchored && doubtful && LetterLike(w, h, letter) &&
            GET_DATA_BIT(
                pixGetData(doubtful.get()) +
                    static_cast<size_t>(
                        std::min(pixGetHeight(doubtful.get()) - 1, (y + h / 2) / overview.factor)) *
                        pixGetWpl(doubtful.get()),
                std::min(pixGetWidth(doubtful.get()) - 1, (x + w / 2) / overview.factor)) &&
            DarkPixelCountIn(anchored.get(), x / cell, y / cell, (x + w - 1) / cell - x / cell + 1,
                             (y + h - 1) / cell - y / cell + 1) != 0) {
            outcome.keptWithText += static_cast<uint64_t>(total);
            continue;
        }
        pixRasterop(junk.get(), x, y, w, h, PIX_PAINT, part.get(), 0, 0);
        outcome.removed += static_cast<uint64_t>(total);
        lettersOff += letter > 0 && LetterLike(w, h, letter);
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    // A sheet holding fewer letters than would go from around it is not believed: the
    // overview may have taken a dark page for ground.
    if (lettersOff > lettersOnSheet) {
        outcome.removed = 0;
        outcome.flagged = true;
        return outcome;
    }
    pixSubtract(cleaned, cleaned, junk.get());
    return outcome;
}

} // namespace cleaning
