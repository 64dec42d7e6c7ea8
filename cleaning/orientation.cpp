// Telling which way up a page stands; see orientation.h.
#include "orientation.h"

#include <cmath>

namespace cleaning {

namespace {

// Leptonica's test counts ascenders and descenders shaped as at 150 to 300 dots per inch;
// a small page (a low-resolution scan) is looked at twice the size, a very large one (600
// dots per inch) at half.
constexpr int kSmallPageWidth = 1200;
constexpr int kLargePageWidth = 3600;

int QuarterTurnsFor(l_int32 orientation) {
    switch (orientation) {
    case L_TEXT_ORIENT_LEFT: // the tops of the letters point left: a clockwise turn
        return 1;
    case L_TEXT_ORIENT_DOWN:
        return 2;
    case L_TEXT_ORIENT_RIGHT:
        return 3;
    default:
        return 0;
    }
}

// The copy on which letters stand straight, or null when no text lines were found.
PixPtr Straightened(PIX *dark, const SkewEstimate &skew) {
    if (!skew.clear)
        return nullptr;
    if (!TurnMovesPixels(static_cast<uint32_t>(pixGetWidth(dark)),
                         static_cast<uint32_t>(pixGetHeight(dark)), skew.angle))
        return PixPtr(pixClone(dark));
    return TurnedPix(dark, skew.angle);
}

} // namespace

PixPtr QuarterTurned(PIX *dark, int quarterTurns) {
    return PixPtr(pixRotateOrth(dark, ((quarterTurns % 4) + 4) % 4));
}

OrientationEstimate FindTextOrientation(PIX *dark) {
    OrientationEstimate estimate;
    if (pixGetDepth(dark) != 1)
        return estimate;
    // Lines across the page, or along it (a page on its side): whichever is clearer.
    int base = 0;
    SkewEstimate skew = FindTextSkew(dark);
    PixPtr probe = Straightened(dark, skew);
    PixPtr sideways = QuarterTurned(dark, 1);
    if (!sideways)
        return estimate;
    const SkewEstimate across = FindTextSkew(sideways.get());
    if (across.clear && across.confidence > skew.confidence) {
        base = 1;
        skew = across;
        probe = Straightened(sideways.get(), across);
    }
    if (!probe)
        probe.reset(pixClone(base == 0 ? dark : sideways.get()));
    if (!probe)
        return estimate;
    if (pixGetWidth(probe.get()) < kSmallPageWidth) {
        PixPtr larger(pixExpandBinaryPower2(probe.get(), 2));
        if (!larger)
            return estimate;
        probe = std::move(larger);
    } else if (pixGetWidth(probe.get()) > kLargePageWidth) {
        // A pixel of the half-size page is ink when two of the four it stands for are.
        PixPtr smaller(pixReduceRankBinary2(probe.get(), 2, nullptr));
        if (!smaller)
            return estimate;
        probe = std::move(smaller);
    }
    l_float32 up = 0, left = 0;
    l_int32 orientation = L_TEXT_ORIENT_UNKNOWN;
    if (pixOrientDetect(probe.get(), &up, &left, 0, 0) != 0 ||
        makeOrientDecision(up, left, 0.0, 0.0, &orientation, 0) != 0)
        return estimate;
    estimate.upConfidence = up;
    estimate.leftConfidence = left;
    if (orientation == L_TEXT_ORIENT_UNKNOWN)
        return estimate;
    estimate.clear = true;
    estimate.quarterTurns = (base + QuarterTurnsFor(orientation)) % 4;
    if (estimate.quarterTurns == 0 && base == 0)
        estimate.skew = skew;
    return estimate;
}

} // namespace cleaning
