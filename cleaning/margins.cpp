// Cleaning the margins; see margins.h.
#include "margins.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace cleaning {

namespace {

// Letters: things at least this tall (smaller ones are dots and dust) and no larger than
// this share of the page; a page with fewer of them holds no text to learn from, and its
// margins are left alone.
constexpr int kShortestLetter = 4;
constexpr int kLetterShareOfPage = 20;
constexpr size_t kFewestLetters = 20;
// Specks: no wider and no taller than this share of a letter's height.
constexpr int kSpeckShare = 4; // a quarter
// Stray lines: no thicker than a quarter of a letter's height (2 pixels at least), at least
// 3 letters long.
constexpr int kLineThinShare = 4;
constexpr int kLineLetters = 3;
// Bars: no thicker than a letter, at least kBarLetters letters long (the next page's black
// edge, a cover's rim); a frame around text is boxed as a whole and is no bar.
constexpr int kBarLetters = 10;
// Stripes broken into short pieces (a page stack's edge, a sheet's rim in a shadow's grain):
// thin pieces, at least twice as long as thick, whose gaps along one direction are under
// half a letter, lined up into a line at least kLineLetters letters long and no wider than
// half a letter.
constexpr int kStripeGapShare = 2;
// Grain: a cluster of pieces at least this many times as many of which are smaller than
// half a letter as are letter-sized is no block of text or picture (the grain of a shadow,
// show-through); its small pieces go like specks.
constexpr int kGrainPerLetter = 3;
// Grain in which pieces of a letter's size lie too (a shadow's rim scattered in blobs of
// random sizes) is told from text by what text has and grain lacks: a letter shares its
// baseline with others beside it. A piece up to kGrainPieceShare / 2 letters in size goes
// when, among the pieces centred within kGrainReach letters of it (a square), the ones
// under half a letter outnumber the larger ones kGrainPerLetter times over and are at least
// kGrainFewest, and fewer than kGrainLineMates other pieces of at least half a letter sit
// on its baseline (within a quarter of a letter) within kGrainMateLetters letters of it, and
// none of its own height within a letter (the other digit of a page number).
constexpr int kGrainPieceShare = 3;
constexpr int kGrainReach = 2;
constexpr int kGrainFewest = 12;
constexpr int kGrainLineMates = 2;
constexpr int kGrainMateLetters = 3;
// A strip of the next or the facing page's text cut by the scan's edge: a cluster narrower
// than kStripLetters letters, holding at least kStripLines lines of text one above the
// other, whose far side lies within kStripReach letters of the page's left or right edge.
// A page number, a note in the margin (a line or two) and text set along the edge (one
// unbroken run of letters) are not such a strip.
constexpr int kStripLetters = 3;
constexpr int kStripLines = 3;
constexpr int kStripReach = 2;
// Blocks: letters and larger things merged over 3 letter heights along a line and 1.5
// between lines; a block holds at least the area of a short word (6 letter heights
// squared). Specks and lines within a letter's height of a block are the text's own (dots,
// rules, dashes).
constexpr int kBlockArea = 6;
// Pages of more pixels than these are judged on a copy halved or quartered by OR: letters
// keep their shapes, and finding a page's thousands of pieces costs a quarter or a sixteenth.
constexpr double kHalveAbove = 1.5e6;
constexpr double kQuarterAbove = 6e6;

struct Part {
    l_int32 x, y, w, h;
};

enum class Kind { Speck, Line, Content };

Kind KindOf(const Part &p, int letter) {
    const int thick = std::min(p.w, p.h), length = std::max(p.w, p.h);
    if (length * kSpeckShare < letter)
        return Kind::Speck;
    if (thick * kLineThinShare <= std::max(letter, 2 * kLineThinShare) &&
        length >= kLineLetters * letter)
        return Kind::Line;
    if (thick <= letter && length >= kBarLetters * letter)
        return Kind::Line;
    return Kind::Content;
}

bool Small(const Part &p, int letter) {
    return 2 * std::max(p.w, p.h) < letter;
}

// Pieces of `kinds` that line up into a stripe along one direction become lines.
void MarkBrokenStripes(const std::vector<Part> &parts, std::vector<Kind> &kinds, int letter,
                       int width, int height, bool upright) {
    PixPtr map(pixCreate(width, height, 1));
    if (!map)
        return;
    const int thin = std::max(letter, 2 * kLineThinShare);
    std::vector<size_t> candidates;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i];
        const int along = upright ? p.h : p.w, across = upright ? p.w : p.h;
        if (kinds[i] != Kind::Content || across * kLineThinShare > thin || along < 2 * across)
            continue;
        candidates.push_back(i);
        pixRasterop(map.get(), p.x, p.y, p.w, p.h, PIX_SET, nullptr, 0, 0);
    }
    if (candidates.size() < 2)
        return;
    const int gap = std::max(3, letter / kStripeGapShare) | 1;
    PixPtr closed(upright ? pixCloseSafeBrick(nullptr, map.get(), 1, gap)
                          : pixCloseSafeBrick(nullptr, map.get(), gap, 1));
    PIXA *runs = nullptr;
    BOXA *boxes = closed ? pixConnComp(closed.get(), &runs, 8) : nullptr;
    PixPtr stripes(boxes && runs ? pixCreateTemplate(map.get()) : nullptr);
    for (int i = 0; stripes && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        const int along = upright ? h : w, across = upright ? w : h;
        if (along < kLineLetters * letter || 2 * across > std::max(letter, 4))
            continue;
        PixPtr run(pixaGetPix(runs, i, L_CLONE));
        if (run)
            pixRasterop(stripes.get(), x, y, w, h, PIX_PAINT, run.get(), 0, 0);
    }
    boxaDestroy(&boxes);
    pixaDestroy(&runs);
    if (!stripes)
        return;
    const int words = pixGetWpl(stripes.get());
    for (size_t i : candidates) {
        const Part &p = parts[i];
        const l_uint32 *line =
            pixGetData(stripes.get()) + static_cast<size_t>(p.y + p.h / 2) * words;
        if (GET_DATA_BIT(line, p.x + p.w / 2))
            kinds[i] = Kind::Line;
    }
}

// Letter-sized pieces of `kinds` lying in grain, off any line of text, become specks.
void MarkScatteredGrain(const std::vector<Part> &parts, std::vector<Kind> &kinds, int letter,
                        int width, int height) {
    // Per cell of a letter's size, how many pieces under half a letter (fine) and how many
    // larger content (coarse) are centred in it; summed over rows and columns.
    const int columns = (width + letter - 1) / letter, rows = (height + letter - 1) / letter;
    const size_t stride = static_cast<size_t>(columns) + 1;
    std::vector<int> fine(stride * (static_cast<size_t>(rows) + 1), 0), coarse(fine.size(), 0);
    // Per row a piece's bottom lies on, its coarse pieces.
    std::vector<std::vector<size_t>> onRow(static_cast<size_t>(height));
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i];
        if (kinds[i] == Kind::Line)
            continue;
        const size_t at = static_cast<size_t>((p.y + p.h / 2) / letter + 1) * stride +
                          static_cast<size_t>((p.x + p.w / 2) / letter + 1);
        if (kinds[i] == Kind::Speck || Small(p, letter)) {
            ++fine[at];
        } else {
            ++coarse[at];
            onRow[static_cast<size_t>(p.y + p.h - 1)].push_back(i);
        }
    }
    for (size_t r = 1; r <= static_cast<size_t>(rows); ++r)
        for (size_t c = 1; c <= static_cast<size_t>(columns); ++c) {
            const size_t at = r * stride + c;
            fine[at] += fine[at - 1] + fine[at - stride] - fine[at - stride - 1];
            coarse[at] += coarse[at - 1] + coarse[at - stride] - coarse[at - stride - 1];
        }
    const auto sum = [&](const std::vector<int> &table, int c0, int r0, int c1, int r1) {
        c0 = std::max(c0, 0), r0 = std::max(r0, 0);
        c1 = std::min(c1, columns - 1), r1 = std::min(r1, rows - 1);
        const auto at = [&](int r, int c) {
            return table[static_cast<size_t>(r) * stride + static_cast<size_t>(c)];
        };
        return at(r1 + 1, c1 + 1) - at(r0, c1 + 1) - at(r1 + 1, c0) + at(r0, c0);
    };
    const int tolerance = letter / 4, reach = kGrainMateLetters * letter;
    // Whether the piece lies in grain: among the pieces near it, many under half a letter.
    const auto inGrain = [&](const Part &p) {
        const int c = (p.x + p.w / 2) / letter, r = (p.y + p.h / 2) / letter;
        const int c0 = c - kGrainReach, r0 = r - kGrainReach;
        const int c1 = c + kGrainReach, r1 = r + kGrainReach;
        const int fineNear = sum(fine, c0, r0, c1, r1);
        return fineNear >= kGrainFewest &&
               fineNear >= kGrainPerLetter * sum(coarse, c0, r0, c1, r1);
    };
    // The larger pieces first: a letter has others on its baseline.
    std::vector<bool> scattered(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i];
        if (kinds[i] != Kind::Content || Small(p, letter) ||
            2 * std::max(p.w, p.h) > kGrainPieceShare * letter || !inGrain(p))
            continue;
        int mates = 0, twins = 0;
        const int bottom = p.y + p.h - 1;
        for (int row = std::max(0, bottom - tolerance);
             row <= std::min(height - 1, bottom + tolerance); ++row)
            for (size_t j : onRow[static_cast<size_t>(row)]) {
                const Part &q = parts[j];
                const int gap = std::max(q.x - (p.x + p.w), p.x - (q.x + q.w));
                mates += j != i && gap <= reach;
                twins += j != i && gap <= letter && std::abs(q.h - p.h) <= tolerance;
            }
        scattered[i] = mates < kGrainLineMates && twins == 0;
    }
    // Then the small ones. A piece right beside a letter that stays (a hyphen, a comma, an
    // accent: a letter whose bottom lies from the piece's top to a letter below its bottom,
    // within half a letter across) is that letter's own.
    const auto besideALetter = [&](const Part &p) {
        for (int row = p.y; row <= std::min(height - 1, p.y + p.h - 1 + letter); ++row)
            for (size_t j : onRow[static_cast<size_t>(row)]) {
                const Part &q = parts[j];
                const int gap = std::max(q.x - (p.x + p.w), p.x - (q.x + q.w));
                if (kinds[j] == Kind::Content && !scattered[j] && 2 * gap <= letter)
                    return true;
            }
        return false;
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part &p = parts[i];
        if (kinds[i] == Kind::Content && Small(p, letter) && inGrain(p))
            scattered[i] = true;
    }
    std::vector<size_t> taken;
    for (size_t i = 0; i < parts.size(); ++i)
        if (scattered[i] && !besideALetter(parts[i]))
            taken.push_back(i);
    for (size_t i : taken)
        kinds[i] = Kind::Speck;
}

// The runs of rows of `map` in the box that hold something, apart from each other.
int LinesIn(PIX *map, int x, int y, int w, int h) {
    int lines = 0;
    bool previous = false;
    for (int row = y; row < y + h; ++row) {
        const bool any = DarkPixelCountIn(map, x, row, w, 1) != 0;
        lines += any && !previous;
        previous = any;
    }
    return lines;
}

int LetterHeightOfParts(const std::vector<Part> &parts, int width, int height) {
    std::vector<int> heights;
    for (const Part &p : parts)
        if (p.h >= kShortestLetter && p.h * kLetterShareOfPage <= height &&
            p.w * kLetterShareOfPage <= width && p.w >= 2)
            heights.push_back(p.h);
    if (heights.size() < kFewestLetters)
        return 0;
    auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return *middle;
}

} // namespace

int LetterHeight(BOXA *boxes, int width, int height) {
    const int count = boxaGetCount(boxes);
    std::vector<Part> parts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Part &p = parts[static_cast<size_t>(i)];
        boxaGetBoxGeometry(boxes, i, &p.x, &p.y, &p.w, &p.h);
    }
    return LetterHeightOfParts(parts, width, height);
}

bool ShapedLikeContent(int w, int h, int letter) {
    return KindOf(Part{0, 0, w, h}, letter) == Kind::Content;
}

PixPtr ReducedForPieces(PIX *page, int &reduction) {
    const double pixels = static_cast<double>(pixGetWidth(page)) * pixGetHeight(page);
    reduction = pixels > kQuarterAbove ? 4 : pixels > kHalveAbove ? 2 : 1;
    return PixPtr(reduction == 1
                      ? pixClone(page)
                      : pixReduceRankBinaryCascade(page, 1, reduction == 4 ? 1 : 0, 0, 0));
}

MarginsOutcome CleanMargins(PIX *cleaned, bool shadowGrain) {
    MarginsOutcome outcome;
    int reduction = 1;
    PixPtr reduced = ReducedForPieces(cleaned, reduction);
    if (!reduced) {
        outcome.failed = true;
        return outcome;
    }
    PIX *page = reduced.get();
    const int width = pixGetWidth(page), height = pixGetHeight(page);
    BOXA *boxes = pixConnCompBB(page, 8);
    if (!boxes) {
        outcome.failed = true;
        return outcome;
    }
    const int count = boxaGetCount(boxes);
    std::vector<Part> parts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Part &p = parts[static_cast<size_t>(i)];
        boxaGetBoxGeometry(boxes, i, &p.x, &p.y, &p.w, &p.h);
    }
    const int letter = LetterHeightOfParts(parts, width, height);
    outcome.letterHeight = letter * reduction;
    if (letter == 0) {
        boxaDestroy(&boxes);
        return outcome;
    }
    // The blocks, on a map a cell of which is about half a letter high.
    int cell = 1;
    while (cell < 16 && 4 * cell <= letter)
        cell *= 2;
    const int mapWidth = (width + cell - 1) / cell, mapHeight = (height + cell - 1) / cell;
    PixPtr map(pixCreate(mapWidth, mapHeight, 1));
    std::vector<Kind> kinds(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        kinds[static_cast<size_t>(i)] = KindOf(parts[static_cast<size_t>(i)], letter);
    MarkBrokenStripes(parts, kinds, letter, width, height, true);
    MarkBrokenStripes(parts, kinds, letter, width, height, false);
    if (shadowGrain)
        MarkScatteredGrain(parts, kinds, letter, width, height);
    bool anyJunk = false;
    for (int i = 0; map && i < count; ++i) {
        const Part &p = parts[static_cast<size_t>(i)];
        if (kinds[static_cast<size_t>(i)] != Kind::Content) {
            anyJunk = true;
            continue;
        }
        anyJunk = anyJunk || Small(p, letter);
        const int x0 = p.x / cell, y0 = p.y / cell;
        pixRasterop(map.get(), x0, y0, (p.x + p.w - 1) / cell - x0 + 1,
                    (p.y + p.h - 1) / cell - y0 + 1, PIX_SET, nullptr, 0, 0);
    }
    const int along = (3 * letter) / cell | 1, across = (3 * letter) / (2 * cell) | 1;
    PixPtr merged(map ? pixCloseSafeBrick(nullptr, map.get(), along, across) : nullptr);
    PixPtr blocks(merged ? pixCreateTemplate(merged.get()) : nullptr);
    if (blocks) {
        PIXA *areas = nullptr;
        BOXA *found = pixConnComp(merged.get(), &areas, 8);
        const int areaCount = found && areas ? boxaGetCount(found) : 0;
        // Per cluster, its small pieces and its letter-sized and larger ones: a cluster of
        // grain is no block.
        std::vector<int> small(static_cast<size_t>(areaCount), 0),
            large(static_cast<size_t>(areaCount), 0);
        PixPtr labels(areaCount > 0 ? pixConnCompTransform(merged.get(), 8, 32) : nullptr);
        std::vector<l_uint32> label(static_cast<size_t>(count), 0);
        if (labels) {
            const int labelWords = pixGetWpl(labels.get());
            for (int i = 0; i < count; ++i) {
                const Part &p = parts[static_cast<size_t>(i)];
                if (kinds[static_cast<size_t>(i)] != Kind::Content)
                    continue;
                const l_uint32 *line =
                    pixGetData(labels.get()) + static_cast<size_t>(p.y / cell) * labelWords;
                const l_uint32 at = line[p.x / cell];
                label[static_cast<size_t>(i)] = at;
                if (at == 0 || at > static_cast<l_uint32>(areaCount))
                    continue;
                ++(Small(p, letter) ? small : large)[at - 1];
            }
        }
        const long smallest = static_cast<long>(kBlockArea) * letter * letter / (cell * cell);
        std::vector<bool> grain(static_cast<size_t>(areaCount), false),
            strip(static_cast<size_t>(areaCount), false);
        for (int i = 0; i < areaCount; ++i) {
            const auto k = static_cast<size_t>(i);
            grain[k] = labels && small[k] > 0 && small[k] >= kGrainPerLetter * large[k];
            if (grain[k])
                continue;
            l_int32 x = 0, y = 0, w = 0, h = 0;
            boxaGetBoxGeometry(found, i, &x, &y, &w, &h);
            const int reach = kStripReach * letter;
            strip[k] = labels && w * cell < kStripLetters * letter &&
                       (x * cell <= reach || (x + w) * cell >= width - reach) &&
                       LinesIn(map.get(), x, y, w, h) >= kStripLines;
            if (strip[k])
                continue;
            PixPtr area(pixaGetPix(areas, i, L_CLONE));
            l_int32 pixels = 0;
            if (area && pixCountPixels(area.get(), &pixels, nullptr) == 0 && pixels >= smallest)
                pixRasterop(blocks.get(), x, y, w, h, PIX_PAINT, area.get(), 0, 0);
        }
        for (int i = 0; i < count; ++i) {
            const l_uint32 at = label[static_cast<size_t>(i)];
            if (at == 0 || at > static_cast<l_uint32>(areaCount))
                continue;
            if (strip[at - 1]) {
                kinds[static_cast<size_t>(i)] = Kind::Line;
                anyJunk = true;
            } else if (grain[at - 1] && Small(parts[static_cast<size_t>(i)], letter)) {
                kinds[static_cast<size_t>(i)] = Kind::Speck;
            }
        }
        boxaDestroy(&found);
        pixaDestroy(&areas);
    }
    // A rule under a heading, a line's dots and dashes: within a letter's height of a block.
    if (blocks) {
        const int near = 2 * ((letter + cell - 1) / cell + 1) + 1;
        blocks.reset(pixDilateBrick(nullptr, blocks.get(), near, near));
    }
    if (anyJunk && !blocks) {
        boxaDestroy(&boxes);
        outcome.failed = true;
        return outcome;
    }
    // The junk to take is found again, whole, among the pixels of its own boxes: each piece
    // lies wholly within its box, and what else reaches into a box is cut by it and so is
    // not boxed the same.
    PixPtr candidates(anyJunk ? pixCreateTemplate(page) : nullptr);
    std::vector<std::array<l_int32, 4>> taken;
    for (int i = 0; candidates && i < count; ++i) {
        if (kinds[static_cast<size_t>(i)] == Kind::Content)
            continue;
        const Part &p = parts[static_cast<size_t>(i)];
        const int x0 = p.x / cell, y0 = p.y / cell;
        const int x1 = (p.x + p.w - 1) / cell, y1 = (p.y + p.h - 1) / cell;
        if (DarkPixelCountIn(blocks.get(), x0, y0, x1 - x0 + 1, y1 - y0 + 1) != 0)
            continue; // within a block: the text's own dot, rule or dash
        pixRasterop(candidates.get(), p.x, p.y, p.w, p.h, PIX_SET, nullptr, 0, 0);
        taken.push_back({p.x, p.y, p.w, p.h});
    }
    PIXA *pieces = nullptr;
    BOXA *found = nullptr;
    if (!taken.empty()) {
        std::sort(taken.begin(), taken.end());
        pixAnd(candidates.get(), candidates.get(), page);
        found = pixConnComp(candidates.get(), &pieces, 8);
        if (!found || !pieces) {
            boxaDestroy(&found);
            pixaDestroy(&pieces);
            boxaDestroy(&boxes);
            outcome.failed = true;
            return outcome;
        }
    }
    for (int i = 0; found && i < boxaGetCount(found); ++i) {
        std::array<l_int32, 4> box{};
        boxaGetBoxGeometry(found, i, &box[0], &box[1], &box[2], &box[3]);
        if (!std::binary_search(taken.begin(), taken.end(), box))
            continue;
        PixPtr piece(pixaGetPix(pieces, i, L_CLONE));
        if (piece && reduction > 1)
            piece.reset(pixExpandReplicate(piece.get(), reduction));
        if (!piece)
            continue;
        const int x = box[0] * reduction, y = box[1] * reduction;
        const int w = pixGetWidth(piece.get()), h = pixGetHeight(piece.get());
        const uint64_t before = DarkPixelCountIn(cleaned, x, y, w, h);
        pixRasterop(cleaned, x, y, w, h, PIX_DST & PIX_NOT(PIX_SRC), piece.get(), 0, 0);
        outcome.removed += before - DarkPixelCountIn(cleaned, x, y, w, h);
    }
    boxaDestroy(&found);
    pixaDestroy(&pieces);
    boxaDestroy(&boxes);
    return outcome;
}

} // namespace cleaning
