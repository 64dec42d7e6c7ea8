// Giving back letters cut by the scan's edge; see edge_letters.h.
#include "edge_letters.h"

#include <algorithm>
#include <vector>

#include "margins.h"
#include "pix_bridge.h"

namespace cleaning {

namespace {

// A piece is letter-sized when it is no taller than this share of a letter (in tenths, a
// letter with its ascender and descender) and no wider than kWidestLetters letters (two or
// three letters run together at a low resolution).
constexpr int kTallestTenths = 15;
constexpr int kWidestLetters = 3;
// Nor smaller than a third of a letter either way: dust and the grain of a band stay away.
constexpr int kSmallestShare = 3;
// Strokes fill little of their box; a piece filling more of it than this share (in tenths)
// is a blot, a punch hole's rim or a piece of a band.
constexpr int kFullestTenths = 8;
// The gap to the line's nearest kept letter: at most one letter (a word's space).
constexpr int kGapLetters = 1;
// A line of text, not the grain of a shadow: over kLineLetters letters' length inwards
// from the piece, the kept letters beside it cover at least half (the grain's
// letter-sized pieces lie scattered, a line's letters close together).
constexpr int kLineLetters = 5;
// Only letters at least a third as wide as tall count towards that: the stripes of a page
// stack's edge, broken into pieces, stand close together as well.
constexpr int kThinShare = 3;

struct Box {
    l_int32 x = 0, y = 0, w = 0, h = 0;
};

Box GeometryOf(BOXA *boxes, int i) {
    Box b;
    boxaGetBoxGeometry(boxes, i, &b.x, &b.y, &b.w, &b.h);
    return b;
}

// Whether `piece` sits on the line of the letter `kept`: their heights overlap by half the
// smaller one, and the gap between them along the line is at most `gap`.
bool OnTheLineOf(const Box &piece, const Box &kept, int gap) {
    const int overlap = std::min(piece.y + piece.h, kept.y + kept.h) - std::max(piece.y, kept.y);
    const int apart = std::max({kept.x - (piece.x + piece.w), piece.x - (kept.x + kept.w), 0});
    return 2 * overlap >= std::min(piece.h, kept.h) && apart <= gap;
}

// Whether kept letters of `line` on the line of `piece` cover at least half of the
// `length` pixels inwards from it (towards the page's middle column `middle`).
bool OnALineOfText(const Box &piece, const std::vector<Box> &line, int length, int middle) {
    const bool fromLeft = piece.x + piece.w / 2 < middle;
    const int from = fromLeft ? piece.x + piece.w : piece.x - length;
    std::vector<char> covered(static_cast<size_t>(length), 0);
    for (const Box &kept : line) {
        if (kThinShare * kept.w < kept.h)
            continue; // a stripe of a page stack's edge, or an l
        const int overlap =
            std::min(piece.y + piece.h, kept.y + kept.h) - std::max(piece.y, kept.y);
        if (2 * overlap < std::min(piece.h, kept.h))
            continue;
        for (int x = std::max(kept.x, from); x < std::min(kept.x + kept.w, from + length); ++x)
            covered[static_cast<size_t>(x - from)] = 1;
    }
    return 2 * std::count(covered.begin(), covered.end(), 1) >= length;
}

} // namespace

EdgeLettersOutcome RestoreEdgeLetters(PIX *original, PIX *cleaned, int frame) {
    EdgeLettersOutcome outcome;
    const int width = pixGetWidth(original), height = pixGetHeight(original);
    PixPtr taken(pixSubtract(nullptr, original, cleaned));
    l_int32 none = 1;
    if (!taken || pixZero(taken.get(), &none) != 0) {
        outcome.failed = true;
        return outcome;
    }
    if (none)
        return outcome;
    // Only what lost pixels within the frame: the rest of the page is left alone.
    PixPtr inFrame(pixCreateTemplate(taken.get()));
    if (!inFrame) {
        outcome.failed = true;
        return outcome;
    }
    // Lines of text run across the page: only the side frames cut them off.
    const int depth = std::min(frame, width);
    pixRasterop(inFrame.get(), 0, 0, depth, height, PIX_SRC, taken.get(), 0, 0);
    pixRasterop(inFrame.get(), width - depth, 0, depth, height, PIX_SRC, taken.get(), width - depth,
                0);
    if (pixZero(inFrame.get(), &none) != 0 || none)
        return outcome;
    // Whole things of the page as it came, each of them cut by the frame.
    PixPtr cut(pixSeedfillBinary(nullptr, inFrame.get(), original, 8));
    PIXA *parts = nullptr;
    BOXA *pieces = cut ? pixConnComp(cut.get(), &parts, 8) : nullptr;
    BOXA *keptBoxes = pieces ? pixConnCompBB(cleaned, 8) : nullptr;
    auto release = [&] {
        boxaDestroy(&pieces);
        pixaDestroy(&parts);
        boxaDestroy(&keptBoxes);
    };
    if (!pieces || !parts || !keptBoxes) {
        release();
        outcome.failed = true;
        return outcome;
    }
    const int letter = LetterHeight(keptBoxes, width, height);
    if (letter == 0) {
        release();
        return outcome;
    }
    // The kept letters (between half and twice a letter tall), and the pieces given back.
    std::vector<Box> line;
    for (int i = 0; i < boxaGetCount(keptBoxes); ++i) {
        const Box b = GeometryOf(keptBoxes, i);
        if (2 * b.h >= letter && b.h <= 2 * letter)
            line.push_back(b);
    }
    std::vector<int> candidates;
    for (int i = 0; i < boxaGetCount(pieces); ++i) {
        const Box b = GeometryOf(pieces, i);
        if (10 * b.h > kTallestTenths * letter || b.w > kWidestLetters * letter ||
            kSmallestShare * std::max(b.w, b.h) < letter)
            continue;
        PixPtr part(pixaGetPix(parts, i, L_CLONE));
        l_int32 dark = 0;
        if (!part || pixCountPixels(part.get(), &dark, nullptr) != 0 ||
            10 * static_cast<int64_t>(dark) > int64_t{kFullestTenths} * b.w * b.h)
            continue;
        candidates.push_back(i);
    }
    // A letter cut by the edge may stand beside another that was cut: each round gives back
    // the pieces beside the line as it now is.
    for (bool more = true; more;) {
        more = false;
        for (int &i : candidates) {
            if (i < 0)
                continue;
            const Box b = GeometryOf(pieces, i);
            if (std::none_of(
                    line.begin(), line.end(),
                    [&](const Box &kept) { return OnTheLineOf(b, kept, kGapLetters * letter); }) ||
                !OnALineOfText(b, line, kLineLetters * letter, width / 2))
                continue;
            PixPtr part(pixaGetPix(parts, i, L_CLONE));
            if (!part)
                continue;
            const uint64_t before = DarkPixelCountIn(cleaned, b.x, b.y, b.w, b.h);
            pixRasterop(cleaned, b.x, b.y, b.w, b.h, PIX_PAINT, part.get(), 0, 0);
            outcome.restored += DarkPixelCountIn(cleaned, b.x, b.y, b.w, b.h) - before;
            line.push_back(b);
            i = -1;
            more = true;
        }
    }
    release();
    return outcome;
}

} // namespace cleaning
