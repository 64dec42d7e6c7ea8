// The guard against emptied pages; see content_guard.h.
#include "content_guard.h"

#include "border_finishing.h"
#include "pix_bridge.h"

namespace cleaning {

PerEdge<uint32_t> BandLimits(uint32_t width, uint32_t height, unsigned percent) {
    auto part = [percent](uint32_t size) {
        return static_cast<uint32_t>(static_cast<uint64_t>(size) * percent / 100);
    };
    return {part(height), part(height), part(width), part(width)};
}

GuardOutcome GuardContent(PIX *original, PIX *cleaned, const PerEdge<uint32_t> &limit) {
    GuardOutcome outcome;
    const int width = pixGetWidth(cleaned);
    const int height = pixGetHeight(cleaned);
    const int left = static_cast<int>(limit[kLeft]);
    const int top = static_cast<int>(limit[kTop]);
    const int innerWidth = width - left - static_cast<int>(limit[kRight]);
    const int innerHeight = height - top - static_cast<int>(limit[kBottom]);
    if (innerWidth <= 0 || innerHeight <= 0)
        return outcome;
    // Counted in place: copying the middle of the page out twice would cost more.
    const uint64_t keptCount = DarkPixelCountIn(original, left, top, innerWidth, innerHeight);
    const uint64_t beforeCount = DarkPixelCountIn(cleaned, left, top, innerWidth, innerHeight);
    // The steps only ever clear pixels, so the difference is what they took inside.
    if (keptCount == beforeCount)
        return outcome;

    outcome.flagged = true;
    outcome.restored = keptCount - beforeCount;
    const PerEdge<uint32_t> white = WhiteBands(cleaned);
    for (Edge edge : kEdges)
        outcome.edges[edge] = white[edge] > limit[edge];
    pixRasterop(cleaned, left, top, innerWidth, innerHeight, PIX_PAINT, original, left, top);
    return outcome;
}

} // namespace cleaning
