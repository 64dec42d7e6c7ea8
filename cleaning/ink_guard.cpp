// The ink guard; see ink_guard.h.
#include "ink_guard.h"

#include <bit>

namespace cleaning {

namespace {

// A page is flagged when the cleaned central part holds fewer than this share of the
// reference's runs. On the real scans of the test data a good page keeps 0.73 of them (a
// faint pencil drawing on lined paper) to 1.1; a page wiped by a threshold set too low
// keeps none, a page turned to blobs 0.04 to 0.35, a page half of which went black about
// 0.55.
constexpr double kLeastShare = 0.6;
// Too little ink to judge: fewer runs than this, or fewer than kLeastRunsPerMillion for
// each million pixels of the central part (a blank page).
constexpr uint64_t kLeastRuns = 200;
constexpr uint64_t kLeastRunsPerMillion = 2000;

// Runs of set pixels along the rows of `pix` (1 bit), within `width` columns from `x0`
// (a multiple of 32) and `height` rows from `y0`.
uint64_t RowRuns(PIX *pix, int x0, int y0, int width, int height) {
    const int words = pixGetWpl(pix);
    const l_uint32 *data = pixGetData(pix);
    const int firstWord = x0 / 32, wordCount = (width + 31) / 32;
    const l_uint32 lastMask = width % 32 ? ~(0xFFFFFFFFu >> (width % 32)) : 0xFFFFFFFFu;
    uint64_t runs = 0;
    for (int y = y0; y < y0 + height; ++y) {
        const l_uint32 *line = data + static_cast<size_t>(y) * words + firstWord;
        l_uint32 before = 0; // the last pixel of the previous word, as bit 0
        for (int w = 0; w < wordCount; ++w) {
            l_uint32 bits = line[w];
            if (w == wordCount - 1)
                bits &= lastMask;
            // A run starts at a set pixel whose left neighbour is clear.
            runs += std::popcount(bits & ~((bits >> 1) | (before << 31)));
            before = bits & 1u;
        }
    }
    return runs;
}

} // namespace

InkOutcome GuardInk(const InkReference &reference, PIX *cleaned) {
    InkOutcome outcome;
    PIX *central = reference.central.get();
    if (central == nullptr)
        return outcome;
    const int width = pixGetWidth(central), height = pixGetHeight(central);
    if (width <= 0 || height <= 0 || reference.x + width > pixGetWidth(cleaned) ||
        reference.y + height > pixGetHeight(cleaned))
        return outcome;
    outcome.measured = true;
    outcome.referenceRuns = RowRuns(central, 0, 0, width, height);
    outcome.keptRuns = RowRuns(cleaned, reference.x, reference.y, width, height);
    const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const bool enough = outcome.referenceRuns >= kLeastRuns &&
                        outcome.referenceRuns * 1000000 >= kLeastRunsPerMillion * area;
    outcome.flagged = enough && static_cast<double>(outcome.keptRuns) <
                                    kLeastShare * static_cast<double>(outcome.referenceRuns);
    return outcome;
}

} // namespace cleaning
