// Putting back things that stand free of every band; see detached_content.h.
#include "detached_content.h"

#include <algorithm>
#include <vector>

#include "pix_bridge.h"

namespace cleaning {

namespace {

// A thing this close to one joined to the edge may be a bit of that band (its grain, a
// ragged tip broken off): pixels between them, 8-connected.
constexpr int kBandReach = 3;
// Dust: things no wider and no taller than this stay away.
constexpr l_int32 kDust = 3;
// Thin long things (the stripes of a book's edge, scratches along a scan's side) stay away
// as well: no thicker than kThin and at least kThinLength long. A letter as thin (an l or
// an i at 100 dpi) is shorter.
constexpr l_int32 kThin = 3;
constexpr l_int32 kThinLength = 12;
// Solid things (a punch hole, a piece of a band cut off by a light strip, a blot) are not
// brought back: what holds a dark square this wide is not a stroke of text or a line.
constexpr int kSolidSide = 5;
// Nor things longer than this share of the page's shorter side (the inner rim of a band
// standing apart from the edge): text and notes are made of letters.
constexpr int kLongestShare = 10;
// A thing with a band on all four sides within this many times its own size is enclosed
// by it: the counter of a light letter printed on a band.
constexpr int kEnclosingReach = 2;

bool DarkAt(PIX *pix, int x, int y) {
    return x >= 0 && y >= 0 && x < pixGetWidth(pix) && y < pixGetHeight(pix) &&
           GET_DATA_BIT(pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix), x);
}

bool ShapedLikeContent(l_int32 w, l_int32 h, l_int32 longest) {
    const l_int32 thick = std::min(w, h), length = std::max(w, h);
    return length > kDust && length <= longest && !(thick <= kThin && length >= kThinLength);
}

bool Solid(PIX *part) {
    PixPtr core(pixOpenBrick(nullptr, part, kSolidSide, kSolidSide));
    l_int32 empty = 1;
    return !core || pixZero(core.get(), &empty) != 0 || !empty;
}

// Whether `bands` holds a pixel within kBandReach of the dark pixels of `part`, whose
// top left corner lies at (x, y) of the page.
bool NearBand(PIX *bands, PIX *part, l_int32 x, l_int32 y) {
    constexpr int r = kBandReach;
    PixPtr framed(pixAddBorder(part, r, 0));
    PixPtr grown(framed ? pixDilateBrick(nullptr, framed.get(), 2 * r + 1, 2 * r + 1) : nullptr);
    if (!grown)
        return true;
    const int w = pixGetWidth(grown.get()), h = pixGetHeight(grown.get());
    for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx)
            if (DarkAt(grown.get(), gx, gy) && DarkAt(bands, x - r + gx, y - r + gy))
                return true;
    return false;
}

// Whether a band lies on all four sides of the box, each within kEnclosingReach times the
// box's size, looking out from its middle.
bool Enclosed(PIX *bands, l_int32 x, l_int32 y, l_int32 w, l_int32 h) {
    const int reach = kEnclosingReach * std::max(w, h);
    const int cx = x + w / 2, cy = y + h / 2;
    auto meets = [&](int dx, int dy, int from) {
        for (int d = from; d <= from + reach; ++d)
            if (DarkAt(bands, cx + dx * d, cy + dy * d))
                return true;
        return false;
    };
    return meets(-1, 0, w / 2 + 1) && meets(1, 0, w - w / 2) && meets(0, -1, h / 2 + 1) &&
           meets(0, 1, h - h / 2);
}

} // namespace

DetachedOutcome RestoreDetachedContent(PIX *original, PIX *cleaned) {
    DetachedOutcome outcome;
    PixPtr taken(pixSubtract(nullptr, original, cleaned));
    l_int32 none = 1;
    if (!taken || pixZero(taken.get(), &none) != 0) {
        outcome.failed = true;
        return outcome;
    }
    if (none)
        return outcome;
    // Every thing that lost pixels, whole; those that reach the edge are bands (or joined
    // to one), the others may be content.
    PixPtr touched(pixSeedfillBinary(nullptr, taken.get(), original, 8));
    PixPtr bands(touched ? pixExtractBorderConnComps(touched.get(), 8) : nullptr);
    PixPtr free(bands ? pixSubtract(nullptr, touched.get(), bands.get()) : nullptr);
    PIXA *parts = nullptr;
    BOXA *boxes = free ? pixConnComp(free.get(), &parts, 8) : nullptr;
    if (!boxes || !parts) {
        boxaDestroy(&boxes);
        pixaDestroy(&parts);
        outcome.failed = true;
        return outcome;
    }
    const l_int32 longest = std::min(pixGetWidth(original), pixGetHeight(original)) / kLongestShare;
    const int count = boxaGetCount(boxes);
    std::vector<int> candidates;
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        if (ShapedLikeContent(w, h, longest))
            candidates.push_back(i);
    }
    for (int i : candidates) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        PixPtr part(pixaGetPix(parts, i, L_CLONE));
        if (!part || Solid(part.get()) || NearBand(bands.get(), part.get(), x, y) ||
            Enclosed(bands.get(), x, y, w, h))
            continue;
        const uint64_t before = DarkPixelCountIn(cleaned, x, y, w, h);
        pixRasterop(cleaned, x, y, w, h, PIX_PAINT, part.get(), 0, 0);
        outcome.restored += DarkPixelCountIn(cleaned, x, y, w, h) - before;
    }
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    return outcome;
}

} // namespace cleaning
