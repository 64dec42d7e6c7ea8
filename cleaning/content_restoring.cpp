// Giving back content that the border steps took; see content_restoring.h. Everything here
// works a word of 32 pixels at a time where it can, or visits only the pixels that were
// taken: the step runs on every page of a batch and must cost little beside the decoding.
#include "content_restoring.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "border_finishing.h"
#include "pix_bridge.h"

namespace cleaning {

namespace {

constexpr l_uint32 kAllSet = ~l_uint32{0};

// A 1-bit PIX's rows, for the loops below.
struct Plane {
    l_uint32 *data;
    int words, width, height;

    explicit Plane(PIX *pix)
        : data(pixGetData(pix)), words(pixGetWpl(pix)), width(pixGetWidth(pix)),
          height(pixGetHeight(pix)) {}
    l_uint32 *Row(int y) const { return data + static_cast<size_t>(y) * words; }
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && GET_DATA_BIT(Row(y), x);
    }
    void Set(int x, int y) const { SET_DATA_BIT(Row(y), x); }
    // The first set pixel of row y from x on, stepping by `step` (1 or -1) up to `stop` (-1
    // or the width, excluded), or `stop`: a word of 32 pixels at a time.
    int NextSet(int y, int x, int step, int stop) const {
        const l_uint32 *row = Row(y);
        while (x != stop) {
            const int first = x / 32 * 32, bit = x % 32;
            const l_uint32 ahead =
                row[x / 32] & (step > 0 ? kAllSet >> bit : kAllSet << (31 - bit));
            if (ahead != 0) {
                const int found =
                    first + (step > 0 ? std::countl_zero(ahead) : 31 - std::countr_zero(ahead));
                return (step > 0 ? found < stop : found > stop) ? found : stop;
            }
            x = step > 0 ? std::min(first + 32, stop) : std::max(first - 1, stop);
        }
        return stop;
    }
    void Clear(int x, int y) const { CLEAR_DATA_BIT(Row(y), x); }

    // Calls visit(x, y) for every set pixel, skipping empty words.
    template <typename Visit> void ForEachSet(Visit visit) const {
        ForEachSetWhere([](int, int) { return kAllSet; }, visit);
    }

    // The same, for the set pixels among those of `mask(y, w)`, the mask of word w of row y.
    template <typename Mask, typename Visit> void ForEachSetWhere(Mask mask, Visit visit) const {
        for (int y = 0; y < height; ++y) {
            const l_uint32 *row = Row(y);
            for (int w = 0; w < words; ++w)
                ForEachSetBit(row[w] & mask(y, w), w * 32, width, [&](int x) { visit(x, y); });
        }
    }

    // Word w of row y, without the bits past the last pixel; 0 outside the picture.
    l_uint32 Word(int y, int w) const {
        if (y < 0 || y >= height || w < 0 || w >= words)
            return 0;
        const l_uint32 word = Row(y)[w];
        return w == words - 1 && width % 32 ? word & ~(kAllSet >> (width % 32)) : word;
    }

    // The pixels of word w of row y that have a set pixel among their eight neighbours or
    // are set themselves.
    l_uint32 Near(int y, int w) const {
        l_uint32 near = 0;
        for (int row = y - 1; row <= y + 1; ++row) {
            const l_uint32 middle = Word(row, w);
            near |= middle | middle >> 1 | Word(row, w - 1) << 31 | middle << 1 |
                    Word(row, w + 1) >> 31;
        }
        return near;
    }
};

// The pixels of `picture` that none of `others` holds, in one pass into a new picture
// (Leptonica would copy it and subtract each in a pass of its own). Null when memory runs
// out.
template <typename... Others> PixPtr Without(PIX *picture, Others... others) {
    PixPtr result(pixCreateNoInit(pixGetWidth(picture), pixGetHeight(picture), 1));
    if (!result)
        return nullptr;
    const Plane from(picture), to(result.get());
    const std::array<Plane, sizeof...(Others)> minus{Plane(others)...};
    for (int y = 0; y < from.height; ++y) {
        l_uint32 *row = to.Row(y);
        const l_uint32 *source = from.Row(y);
        for (int w = 0; w < from.words; ++w)
            row[w] = source[w];
        for (const Plane &other : minus) {
            const l_uint32 *take = other.Row(y);
            for (int w = 0; w < from.words; ++w)
                row[w] &= ~take[w];
        }
    }
    return result;
}

// The dark pixels that run unbroken from an edge into the page, no further than `limit`:
// `columns` down each column from the top and up from the bottom, `rows` along each row
// from the left and from the right.
struct EdgeRuns {
    PixPtr columns, rows;
};

EdgeRuns FindEdgeRuns(PIX *page, const PerEdge<uint32_t> &limit) {
    const Plane source(page);
    EdgeRuns runs{PixPtr(pixCreate(source.width, source.height, 1)),
                  PixPtr(pixCreate(source.width, source.height, 1))};
    if (!runs.columns || !runs.rows)
        return {};

    // A word of columns at a time: a column's run goes on while its bit stays set.
    const Plane columns(runs.columns.get());
    std::vector<l_uint32> open(static_cast<size_t>(source.words));
    for (Edge edge : {kTop, kBottom}) {
        std::fill(open.begin(), open.end(), kAllSet);
        const int depth = std::min(source.height, static_cast<int>(limit[edge]));
        for (int d = 0; d < depth; ++d) {
            const int y = edge == kTop ? d : source.height - 1 - d;
            const int after =
                edge == kTop ? std::min(y + 1, source.height - 1) : std::max(y - 1, 0);
            const l_uint32 *from = source.Row(y);
            const l_uint32 *next = source.Row(after);
            l_uint32 *to = columns.Row(y);
            l_uint32 any = 0;
            for (int w = 0; w < source.words; ++w) {
                // A run steps over a light speck in a dark area, a light pixel between two
                // dark ones across the run and before a dark one along it: bands are seldom
                // without specks, while a picture's grain has light pixels in twos and threes.
                const l_uint32 sides = (from[w] >> 1) & (from[w] << 1);
                open[w] &= from[w] | (next[w] & sides);
                to[w] |= open[w] & from[w];
                any |= open[w];
            }
            if (!any)
                break;
        }
    }

    const Plane rows(runs.rows.get());
    const int left = std::min(source.width, static_cast<int>(limit[kLeft]));
    const int right = std::min(source.width, static_cast<int>(limit[kRight]));
    for (int y = 0; y < source.height; ++y) {
        const l_uint32 *from = source.Row(y);
        l_uint32 *to = rows.Row(y);
        const l_uint32 *above = source.Row(std::max(y - 1, 0));
        const l_uint32 *below = source.Row(std::min(y + 1, source.height - 1));
        auto dark = [&](int x) { return x >= 0 && x < source.width && GET_DATA_BIT(from, x); };
        auto speck = [&](int x, int onwards) {
            return x >= 0 && x < source.width && GET_DATA_BIT(above, x) && GET_DATA_BIT(below, x) &&
                   dark(x + onwards);
        };
        int x = 0;
        for (; x + 32 <= left && from[x / 32] == kAllSet; x += 32)
            to[x / 32] = kAllSet;
        for (; x < left && (dark(x) || speck(x, 1)); ++x)
            if (dark(x))
                SET_DATA_BIT(to, x);
        for (x = source.width - 1; x >= source.width - right && (dark(x) || speck(x, -1)); --x)
            if (dark(x))
                SET_DATA_BIT(to, x);
    }
    return runs;
}

// A run from the edge goes on through the band into whatever touches it: the grain of a
// photo, the end of a letter. A band is solid across its runs (a pixel of a run down from
// the top has dark pixels two to its left and two to its right, one of a run from the left
// two above and two below it); grain and strokes mostly are not. So from the end of each
// run back towards the edge, until two solid pixels follow each other, the pixels that are
// not solid leave the run. The tip of a ragged band's bump goes with them; it comes back
// (as any loose piece) only where it touches content reaching deep into the page.
void ReleaseRunEnds(PIX *page, const EdgeRuns &runs, const PerEdge<uint32_t> &limit) {
    const Plane source(page), columns(runs.columns.get()), rows(runs.rows.get());
    const int words = source.words;
    // Down the columns, a word at a time, from the deepest row a run may reach back to the
    // edge: a column stops releasing at its first solid run pixel.
    std::vector<l_uint32> trailing(static_cast<size_t>(words)), solidBefore(trailing.size());
    for (Edge edge : {kTop, kBottom}) {
        std::fill(trailing.begin(), trailing.end(), kAllSet);
        std::fill(solidBefore.begin(), solidBefore.end(), 0u);
        const int depth = std::min(source.height, static_cast<int>(limit[edge]));
        for (int d = depth - 1; d >= 0; --d) {
            const int y = edge == kTop ? d : source.height - 1 - d;
            const l_uint32 *from = source.Row(y);
            l_uint32 *run = columns.Row(y);
            for (int w = 0; w < words; ++w) {
                const l_uint32 open = run[w] & trailing[w];
                if (open == 0)
                    continue;
                const l_uint32 before = w > 0 ? from[w - 1] : 0u;
                const l_uint32 after = w + 1 < words ? from[w + 1] : 0u;
                const l_uint32 solid = (from[w] >> 1 | before << 31) &
                                       (from[w] >> 2 | before << 30) &
                                       (from[w] << 1 | after >> 31) & (from[w] << 2 | after >> 30);
                trailing[w] &= ~(open & solid & solidBefore[w]);
                solidBefore[w] = (solidBefore[w] & ~open) | (open & solid);
                run[w] &= ~(open & ~solid);
            }
        }
    }
    // Along the rows, from each run's end back towards its edge.
    const int left = std::min(source.width, static_cast<int>(limit[kLeft]));
    const int right = std::min(source.width, static_cast<int>(limit[kRight]));
    for (int y = 0; y < source.height; ++y) {
        auto solid = [&](int x) {
            return source.At(x, y - 2) && source.At(x, y - 1) && source.At(x, y + 1) &&
                   source.At(x, y + 2);
        };
        // Back from `end` in steps of `step` while the run goes on (it may step over a
        // speck, so its end is its last pixel within reach).
        auto release = [&](int end, int step, int stop) {
            bool solidBefore = false;
            for (int x = rows.NextSet(y, end, step, stop); x != stop;
                 x = rows.NextSet(y, x + step, step, stop)) {
                const bool here = solid(x);
                if (here && solidBefore)
                    return;
                if (!here)
                    rows.Clear(x, y);
                solidBefore = here;
            }
        };
        release(left - 1, -1, -1);
        release(source.width - right, 1, source.width);
    }
}

// Puts back the pieces of `loose` (8-connected through `loose` only) that touch kept
// content reaching deep into the page: a kept thing joined to one of the pieces must reach
// `inner`, the part of the page further than a band's allowance from the white frame the
// steps left. A photo or an engraving that stood on a band does; the specks a speckled
// band leaves, and a line of text beside it, do not, so a band too speckled for its runs
// to be found (a textured dark lid) is not brought back through them. Gives false when
// memory runs out.
bool GrowInto(PIX *loosePix, PIX *cleanedPix, const BOX &inner, uint64_t &restored) {
    PixPtr keptSeenPix(pixCreateTemplate(cleanedPix));
    PixPtr reachesDeepPix(keptSeenPix ? pixCreateTemplate(cleanedPix) : nullptr);
    if (!reachesDeepPix)
        return false;
    // A loose pixel is cleared from `loose` once seen: the picture is this step's own.
    const Plane loose(loosePix), kept(cleanedPix), keptSeen(keptSeenPix.get());
    // Kept pixels known to be joined to deep content. Kept pixels are only ever added, so
    // this stays true, and the pieces along a photo's edge that a band cut into many do not
    // each search the photo again: a search ends at the first pixel the earlier ones marked.
    const Plane reachesDeep(reachesDeepPix.get());
    auto deep = [&](int x, int y) {
        return (x >= inner.x && y >= inner.y && x < inner.x + inner.w && y < inner.y + inner.h) ||
               reachesDeep.At(x, y);
    };
    std::vector<std::pair<int, int>> piece, pending, reached;
    // Whether the kept things touching `piece` reach the inner part: a search through the
    // kept pixels from those touching the piece, ending as soon as one is deep.
    auto reachKeptAround = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (kept.At(x + dx, y + dy) && !keptSeen.At(x + dx, y + dy)) {
                    keptSeen.Set(x + dx, y + dy);
                    pending.emplace_back(x + dx, y + dy);
                    reached.emplace_back(x + dx, y + dy);
                }
    };
    auto touchesDeepContent = [&]() {
        pending.clear();
        for (auto [x, y] : piece)
            reachKeptAround(x, y);
        bool found = false;
        for (size_t next = 0; next < pending.size() && !found; ++next) {
            const auto [x, y] = pending[next];
            found = deep(x, y);
            reachKeptAround(x, y);
        }
        // The marks go for the next piece: kept things may be shared between pieces. When
        // the piece comes back, everything it touched is joined through it to deep content.
        for (auto [x, y] : reached) {
            keptSeen.Clear(x, y);
            if (found)
                reachesDeep.Set(x, y);
        }
        reached.clear();
        return found;
    };
    auto touchesKept = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (kept.At(x + dx, y + dy))
                    return true;
        return false;
    };
    // Only loose pixels next to kept ones can start a piece. A loose pixel that comes to
    // touch kept ones only through a piece given back belonged to that piece, so the
    // pixels near the kept ones as they were are all there is to look at.
    loose.ForEachSetWhere([&](int y, int w) { return kept.Near(y, w); },
                          [&](int x, int y) {
                              if (!loose.At(x, y) || !touchesKept(x, y))
                                  return;
                              piece.clear();
                              pending.assign(1, {x, y});
                              loose.Clear(x, y);
                              while (!pending.empty()) {
                                  const auto [px, py] = pending.back();
                                  pending.pop_back();
                                  piece.emplace_back(px, py);
                                  for (int dy = -1; dy <= 1; ++dy)
                                      for (int dx = -1; dx <= 1; ++dx)
                                          if (loose.At(px + dx, py + dy)) {
                                              loose.Clear(px + dx, py + dy);
                                              pending.emplace_back(px + dx, py + dy);
                                          }
                              }
                              if (!touchesDeepContent())
                                  return;
                              for (auto [px, py] : piece) {
                                  kept.Set(px, py);
                                  reachesDeep.Set(px, py);
                              }
                              restored += piece.size();
                          });
    return true;
}

// The dark pixels of `original` that `cleaned` lacks and that lie on a straight line across
// an edge's direction (down the left and right bands, along the top and bottom ones)
// between two kept pixels, no more than `longest` apart: a line of a box or a picture's
// side that was cut where it lay on a band, kept on both sides of the cut. A band's own
// lines run on into more band, not into kept content; and a line that runs along a band
// from its edge (a row of the left band, a column of the top one) is that band's.
PixPtr CutsBetweenKept(PIX *original, PIX *cleaned, const EdgeRuns &runs,
                       const PerEdge<uint32_t> &limit, int longest) {
    PixPtr downCut = Without(original, cleaned, runs.columns.get());
    PixPtr acrossCut = Without(original, cleaned, runs.rows.get());
    PixPtr bridgesPix(downCut ? pixCreateTemplate(downCut.get()) : nullptr);
    if (!downCut || !acrossCut || !bridgesPix)
        return nullptr;
    const Plane kept(cleaned), down(downCut.get()), across(acrossCut.get()),
        bridges(bridgesPix.get());
    const int width = kept.width, height = kept.height, words = kept.words;

    // Down the columns, a word of them at a time: a cut pixel is reached from above when the
    // pixel above it is kept or is itself reached, and the same from below; a bridge is
    // reached both ways.
    for (int y = 1; y < height; ++y)
        for (int w = 0; w < words; ++w)
            bridges.Row(y)[w] = down.Row(y)[w] & (kept.Row(y - 1)[w] | bridges.Row(y - 1)[w]);
    std::vector<l_uint32> fromBelow(static_cast<size_t>(words), 0);
    for (int y = height - 2; y >= 0; --y)
        for (int w = 0; w < words; ++w) {
            fromBelow[w] = down.Row(y)[w] & (kept.Row(y + 1)[w] | fromBelow[w]);
            bridges.Row(y)[w] &= fromBelow[w];
        }
    // Only in the side bands, and only short ones.
    const int left = std::min(width, static_cast<int>(limit[kLeft]));
    const int right = std::min(width - left, static_cast<int>(limit[kRight]));
    pixRasterop(bridgesPix.get(), left, 0, width - left - right, height, PIX_CLR, nullptr, 0, 0);
    // A longer cut is a line's only where the kept line goes on straight beyond one of its
    // ends (the side of a box standing on a wedge-shaped band is cut along all the rows where
    // the band touches it); grain and letters beside a band do not.
    const int reach = std::max(2, longest / 2);
    auto keptGoesOn = [&](int x, int y, int dx, int dy) {
        for (int i = 1; i <= reach; ++i)
            if (!kept.At(x + i * dx, y + i * dy))
                return false;
        return true;
    };
    bridges.ForEachSet([&](int x, int y) {
        if (bridges.At(x, y - 1))
            return; // not the top of its bridge; that one was seen
        int length = 0;
        while (bridges.At(x, y + length))
            ++length;
        if (length > longest && !keptGoesOn(x, y, 0, -1) && !keptGoesOn(x, y + length - 1, 0, 1))
            for (int d = 0; d < length; ++d)
                bridges.Clear(x, y + d);
    });

    // Along the rows of the top and bottom bands, pixel by pixel: only the words holding
    // something cut are looked at.
    const int top = std::min(height, static_cast<int>(limit[kTop]));
    const int bottom = std::min(height - top, static_cast<int>(limit[kBottom]));
    for (int y = 0; y < height; ++y) {
        if (y == top)
            y = height - bottom; // past the rows between the two bands
        if (y >= height)
            break;
        const l_uint32 *cutLine = across.Row(y);
        const l_uint32 *keptLine = kept.Row(y);
        int x = 0;
        while (x < width) {
            if (x % 32 == 0 && cutLine[x / 32] == 0) {
                x += 32;
                continue;
            }
            if (!GET_DATA_BIT(cutLine, x)) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < width && GET_DATA_BIT(cutLine, x))
                ++x;
            if (first > 0 && x < width && GET_DATA_BIT(keptLine, first - 1) &&
                GET_DATA_BIT(keptLine, x) &&
                (x - first <= longest || keptGoesOn(first, y, -1, 0) || keptGoesOn(x - 1, y, 1, 0)))
                for (int b = first; b < x; ++b)
                    bridges.Set(b, y);
        }
    }
    return bridgesPix;
}

} // namespace

bool CutTouchesKept(PIX *original, PIX *cleaned) {
    // A word of 32 pixels at a time: the taken pixels of a row against the kept ones of
    // it and of the rows above and below, each widened by a pixel to either side.
    const Plane before(original), kept(cleaned);
    for (int y = 0; y < kept.height; ++y)
        for (int w = 0; w < kept.words; ++w) {
            const l_uint32 cut = before.Word(y, w) & ~kept.Word(y, w);
            if (cut != 0 && (cut & kept.Near(y, w)) != 0)
                return true;
        }
    return false;
}

RestoringOutcome RestoreContent(PIX *original, PIX *cleaned, const PerEdge<uint32_t> &limit) {
    RestoringOutcome outcome;
    // Everything that comes back is joined to a kept pixel through taken ones, so a page
    // where nothing taken touches anything kept (bands that stood clear of the content)
    // is left as it is.
    if (!CutTouchesKept(original, cleaned))
        return outcome;
    // What the steps took that no band run accounts for: these may come back whole.
    EdgeRuns runs = FindEdgeRuns(original, limit);
    if (runs.columns)
        ReleaseRunEnds(original, runs, limit);
    PixPtr loose =
        runs.columns ? Without(original, cleaned, runs.columns.get(), runs.rows.get()) : nullptr;
    if (!loose) {
        outcome.failed = true;
        return outcome;
    }
    const int width = pixGetWidth(cleaned), height = pixGetHeight(cleaned);
    const int longest = BandAllowance(width, height);
    const PerEdge<uint32_t> frame = WhiteBands(cleaned);
    BOX inner{};
    inner.x = static_cast<l_int32>(frame[kLeft]) + 2 * longest;
    inner.y = static_cast<l_int32>(frame[kTop]) + 2 * longest;
    inner.w = width - static_cast<l_int32>(frame[kRight]) - 2 * longest - inner.x;
    inner.h = height - static_cast<l_int32>(frame[kBottom]) - 2 * longest - inner.y;
    if (inner.w > 0 && inner.h > 0 && !GrowInto(loose.get(), cleaned, inner, outcome.restored)) {
        outcome.failed = true;
        return outcome;
    }

    // Band runs that cross a line of kept content: only the line's width comes back.
    PixPtr cuts = CutsBetweenKept(original, cleaned, runs, limit, longest);
    if (!cuts) {
        outcome.failed = true;
        return outcome;
    }
    outcome.restored += DarkPixelCount(cuts.get());
    pixOr(cleaned, cleaned, cuts.get());
    return outcome;
}

} // namespace cleaning
