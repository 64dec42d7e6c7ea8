// Reduction of colour and grey pages to 1 bit; see binarise.h.
#include "binarise.h"

#include "sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace cleaning {

namespace {

// Everything but the last pass over the page is decided on a small copy of it, a quarter
// of its width and height (each pixel the mean of 4 x 4 of the page's), and cut-off levels
// from the copy are applied to the page's own pixels: a sixteenth of the work, and the
// page's strokes keep their shape.
constexpr int kReduction = 4;

// --- Bands: the paper's brightness divided out, one level (the rule of the last round) ---
// Tiles of the paper-brightness map, of the small copy: 16 pixels of the page, about 1 mm
// at 300 dpi: small enough to follow a shadow across a line of text, large enough to hold
// some paper.
constexpr int kMapTile = 4;
// Pixels darker than this (or than half the page's paper level, on a dark page) are never
// taken for paper when the map is made; tiles without enough paper (inside a dark band)
// take the brightness of their neighbours, so a band stays dark after the division. The
// page's paper level: the grey that kPaperRank of the copy's pixels do not pass (most of a
// page is paper, even with a dark surround).
constexpr int kPaperFloor = 100;
constexpr double kPaperRank = 0.85;
constexpr int kPaperPixelsPerTile = 3; // of the 16 in a tile
// The paper is normalised to this level; dark is what stays below kInkLevel.
constexpr int kPaperLevel = 200;
constexpr int kInkLevel = 130;

// --- Ink: a local rule (Sauvola's) ---
// The neighbourhood: 2 * kWindowRadius + 1 pixels of the small copy each way, 36 pixels of
// the page, about 3 mm at 300 dpi, a few letters at 100 dpi.
constexpr int kWindowRadius = 4;
// Ink where grey < mean * (1 + k * (deviation / 128 - 1)): 0.7 of the neighbourhood's mean
// where it is flat (paper grain and JPEG noise never reach that), up to about 0.85 of it
// beside strong strokes: the cut lies between the paper and the ink, so that dark strokes
// keep their width.
constexpr float kSauvolaK = 0.3f;
constexpr float kSauvolaRange = 128.0f;
// Faint print: where no pixel within kFaintReach tiles (about 5 mm at 300 dpi) is darker
// than the paper by kFaintContrast of its brightness, the page holds at most faint ink
// (faded print, grey print on grey paper, pencil), which the rule above would take for
// paper; there ink is also what lies kFaintOffset grey levels below the neighbourhood's
// mean (ImageMagick's -lat rule).
constexpr int kFaintReach = 2;
constexpr float kFaintContrast = 0.35f;
constexpr float kFaintOffset = 12.75f;

// --- Solid regions ---
// The local rule compares a pixel with its neighbourhood, so it sees all of anything
// thinner than its window as ink but only the rim of a dark area whose neighbourhood is all
// dark: a band, a black surround, a dark photo would come out hollow. A dark region of the
// paper-map rule is solid where a square as wide as the window fits inside it. At the
// page's edges the window is cut short: there all of it lies inside a band only half as
// wide (a 2 mm edge line at 300 dpi, a thin band at 100 dpi), whose outer part would come
// out white and leave its inner rim as a line on the paper; so a region that reaches an
// edge is solid where a square of half the window fits. (Not everywhere: thick strokes of
// bold or black-letter type would then be decided by the paper map, and swell.)
constexpr int kSolidSide = 2 * kWindowRadius + 1;
constexpr int kEdgeSolidSide = kWindowRadius + 1;
// A solid region is kept solid when its rim is darker than this share of the grey just
// outside it: a band, a photo or a box ends in a step from paper to dark; shading
// (vignetting, a shadowed side, a gutter) fades out smoothly, its rim hardly darker than
// what lies beside it, and is left to the local rule, which sees paper there.
constexpr float kSharpStep = 0.5f;

// The ink guard's reference: ImageMagick's -lat rule everywhere, ink where grey < mean - 13
// (5 % of the grey range).
constexpr float kReferenceOffset = 12.75f;

// An 8-bit PIX's rows, for the loops below.
struct GreyRows {
    const l_uint32 *data;
    int words, width, height;
    explicit GreyRows(PIX *pix)
        : data(pixGetData(pix)), words(pixGetWpl(pix)), width(pixGetWidth(pix)),
          height(pixGetHeight(pix)) {}
    const l_uint32 *Row(int y) const { return data + static_cast<size_t>(y) * words; }
};

// Per tile of the small copy (the tiles of the paper map): the paper's brightness, the
// paper-map rule's cut-off, and whether the ink around is faint.
struct TileMaps {
    int across = 0, down = 0;
    std::vector<float> paper;
    std::vector<uint8_t> normCut;
    std::vector<uint8_t> faint;
    int Column(int x) const { return std::min(x / kMapTile, across - 1); }
    size_t Row(int y) const {
        return static_cast<size_t>(std::min(y / kMapTile, down - 1)) * across;
    }
};

// The paper map (Leptonica's, from the pixels brighter than the floor) and, from it, the
// paper-map rule's cut-off per tile; then, from the darkest pixel of each tile, where the
// ink around is faint.
bool MakeTileMaps(PIX *small, TileMaps &maps) {
    const GreyRows grey(small);
    // The tiles' darkest pixels and the copy's histogram, in one pass.
    const int across = (grey.width + kMapTile - 1) / kMapTile;
    const int down = (grey.height + kMapTile - 1) / kMapTile;
    std::vector<uint8_t> darkest(static_cast<size_t>(across) * down, 255);
    std::vector<uint64_t> histogram(256, 0);
    for (int y = 0; y < grey.height; ++y) {
        const l_uint32 *line = grey.Row(y);
        uint8_t *row = darkest.data() + static_cast<size_t>(y / kMapTile) * across;
        for (int x = 0; x < grey.width; ++x) {
            const auto g = static_cast<uint8_t>(GET_DATA_BYTE(line, x));
            ++histogram[g];
            uint8_t &d = row[x / kMapTile];
            d = std::min(d, g);
        }
    }
    const auto wanted = static_cast<uint64_t>(kPaperRank * grey.width * grey.height);
    int paperLevel = 255;
    uint64_t seen = 0;
    for (int level = 0; level < 256; ++level)
        if ((seen += histogram[level]) >= wanted) {
            paperLevel = level;
            break;
        }

    const int floor = std::max(1, std::min(kPaperFloor, paperLevel / 2));
    PIX *map = nullptr;
    if (pixGetBackgroundGrayMap(small, nullptr, kMapTile, kMapTile, floor, kPaperPixelsPerTile,
                                &map) != 0)
        return false;
    PixPtr paper(map);
    PixPtr inverse(pixGetInvBackgroundMap(paper.get(), kPaperLevel, 2, 1));
    if (!inverse || pixGetWidth(paper.get()) != across || pixGetHeight(paper.get()) != down ||
        pixGetWidth(inverse.get()) != across || pixGetHeight(inverse.get()) != down)
        return false;
    maps.across = across;
    maps.down = down;
    const size_t tiles = darkest.size();
    maps.paper.resize(tiles);
    maps.normCut.resize(tiles);
    maps.faint.resize(tiles);
    constexpr int kInkProduct = 256 * kInkLevel;
    const GreyRows paperRows(paper.get()), inverseRows(inverse.get());
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            const size_t t = static_cast<size_t>(ty) * across + tx;
            maps.paper[t] =
                std::max(1.0f, static_cast<float>(GET_DATA_BYTE(paperRows.Row(ty), tx)));
            const int factor = static_cast<int>(GET_DATA_TWO_BYTES(inverseRows.Row(ty), tx));
            maps.normCut[t] = static_cast<uint8_t>(
                factor == 0 ? 255 : std::min(255, (kInkProduct + factor - 1) / factor));
            int least = 255;
            for (int ny = std::max(0, ty - kFaintReach); ny <= std::min(down - 1, ty + kFaintReach);
                 ++ny)
                for (int nx = std::max(0, tx - kFaintReach);
                     nx <= std::min(across - 1, tx + kFaintReach); ++nx)
                    least = std::min<int>(least, darkest[static_cast<size_t>(ny) * across + nx]);
            maps.faint[t] = least > (1.0f - kFaintContrast) * maps.paper[t];
        }
    return true;
}

// One cut-off level per pixel of the small copy: a pixel of the page is dark when its grey
// level is below the level of the copy's pixel it falls in.
struct CutMap {
    int width = 0, height = 0; // of the small copy
    std::vector<uint8_t> ink, reference;
    uint8_t *InkRow(int y) { return ink.data() + static_cast<size_t>(y) * width; }
};

uint8_t CutLevel(float level) {
    return static_cast<uint8_t>(std::clamp(std::ceil(level), 0.0f, 255.0f));
}

// The local mean and deviation of every pixel of the small copy over its window (shrunk at
// the copy's borders), turned into the ink rule's and the reference's cut-off levels.
// Running sums down the columns, then sums along each row from their prefix sums.
CutMap LocalCuts(PIX *small, const TileMaps &maps) {
    const GreyRows grey(small);
    const int width = grey.width, height = grey.height, r = kWindowRadius;
    CutMap map;
    map.width = width;
    map.height = height;
    map.ink.resize(static_cast<size_t>(width) * height);
    map.reference.resize(map.ink.size());
    std::vector<uint32_t> columnSum(width, 0), columnSquares(width, 0);
    std::vector<uint32_t> prefixSum(width + 1, 0), prefixSquares(width + 1, 0);
    std::vector<float> inverseColumns(width);
    for (int x = 0; x < width; ++x)
        inverseColumns[x] =
            1.0f / static_cast<float>(std::min(width - 1, x + r) - std::max(0, x - r) + 1);
    auto addRow = [&](int y, bool add) {
        const l_uint32 *line = grey.Row(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t g = GET_DATA_BYTE(line, x);
            columnSum[x] += add ? g : 0u - g;
            columnSquares[x] += add ? g * g : 0u - g * g;
        }
    };
    for (int y = 0; y < std::min(height, r); ++y)
        addRow(y, true);
    for (int y = 0; y < height; ++y) {
        if (y + r < height)
            addRow(y + r, true);
        if (y - r - 1 >= 0)
            addRow(y - r - 1, false);
        for (int x = 0; x < width; ++x) {
            prefixSum[x + 1] = prefixSum[x] + columnSum[x];
            prefixSquares[x + 1] = prefixSquares[x] + columnSquares[x];
        }
        const float inverseRows =
            1.0f / static_cast<float>(std::min(height - 1, y + r) - std::max(0, y - r) + 1);
        uint8_t *ink = map.ink.data() + static_cast<size_t>(y) * width;
        uint8_t *reference = map.reference.data() + static_cast<size_t>(y) * width;
        const uint8_t *faint = maps.faint.data() + maps.Row(y);
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - r), right = std::min(width, x + r + 1);
            const float inverse = inverseRows * inverseColumns[x];
            const float mean = static_cast<float>(prefixSum[right] - prefixSum[left]) * inverse;
            const float meanSquare =
                static_cast<float>(prefixSquares[right] - prefixSquares[left]) * inverse;
            const float deviation = std::sqrt(std::max(0.0f, meanSquare - mean * mean));
            float level = mean * (1.0f + kSauvolaK * (deviation / kSauvolaRange - 1.0f));
            if (faint[maps.Column(x)])
                level = std::max(level, mean - kFaintOffset);
            ink[x] = CutLevel(level);
            reference[x] = CutLevel(mean - kReferenceOffset);
        }
    }
    return map;
}

// The bands' rule on the small copy: its pixels below the paper map's cut-off level.
PixPtr DarkByPaperMap(PIX *small, const TileMaps &maps) {
    const GreyRows grey(small);
    PixPtr dark(pixCreate(grey.width, grey.height, 1));
    if (!dark)
        return nullptr;
    const int darkWords = pixGetWpl(dark.get());
    for (int y = 0; y < grey.height; ++y) {
        const l_uint32 *line = grey.Row(y);
        const uint8_t *cut = maps.normCut.data() + maps.Row(y);
        l_uint32 *darkLine = pixGetData(dark.get()) + static_cast<size_t>(y) * darkWords;
        for (int x = 0; x < grey.width; ++x)
            if (GET_DATA_BYTE(line, x) < cut[maps.Column(x)])
                SET_DATA_BIT(darkLine, x);
    }
    return dark;
}

// The solid regions of the paper-map rule's dark pixels that end in a step (kSharpStep),
// grown back by the opening's reach so that their ragged edges are inside. Null when there
// are none or memory runs out.
PixPtr SharpSolids(PIX *dark, PIX *small) {
    PixPtr core(pixOpenBrick(nullptr, dark, kSolidSide, kSolidSide));
    PixPtr edgeCore(core ? pixOpenBrick(nullptr, dark, kEdgeSolidSide, kEdgeSolidSide) : nullptr);
    PixPtr atEdge(edgeCore ? pixExtractBorderConnComps(edgeCore.get(), 8) : nullptr);
    l_int32 empty = 1;
    if (!atEdge || pixOr(core.get(), core.get(), atEdge.get()) == nullptr ||
        pixZero(core.get(), &empty) != 0 || empty)
        return nullptr;
    PixPtr kept(pixCreateTemplate(core.get()));
    if (!kept)
        return nullptr;
    PIXA *pieces = nullptr;
    BOXA *boxes = pixConnComp(core.get(), &pieces, 8);
    const int count = boxes ? boxaGetCount(boxes) : 0;
    constexpr int kPad = 3;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        PixPtr piece(pixaGetPix(pieces, i, L_CLONE));
        PixPtr rim(piece ? pixAddBorder(piece.get(), kPad, 0) : nullptr);
        PixPtr ring(rim ? pixDilateBrick(nullptr, rim.get(), 2 * kPad + 1, 2 * kPad + 1) : nullptr);
        PixPtr near(rim ? pixDilateBrick(nullptr, rim.get(), 3, 3) : nullptr);
        PixPtr inner(rim ? pixErodeBrick(nullptr, rim.get(), 3, 3) : nullptr);
        if (!ring || !near || !inner)
            continue;
        pixSubtract(ring.get(), ring.get(), near.get()); // outside it, 2 to 3 pixels away
        pixSubtract(rim.get(), rim.get(), inner.get());  // its own border pixels
        l_float32 outside = 0, inside = 0;
        if (pixGetAverageMasked(small, ring.get(), x - kPad, y - kPad, 1, L_MEAN_ABSVAL,
                                &outside) != 0 ||
            pixGetAverageMasked(small, rim.get(), x - kPad, y - kPad, 1, L_MEAN_ABSVAL, &inside) !=
                0)
            continue; // no ring inside the page: a region that fills it
        if (inside >= kSharpStep * outside)
            continue;
        pixRasterop(kept.get(), x, y, w, h, PIX_PAINT, piece.get(), 0, 0);
        any = true;
    }
    boxaDestroy(&boxes);
    pixaDestroy(&pieces);
    if (!any)
        return nullptr;
    return PixPtr(pixDilateBrick(nullptr, kept.get(), kSolidSide + 2, kSolidSide + 2));
}

// The small copy: each pixel the mean of 4 x 4 of the page's (a page row's 32-bit word
// holds exactly the 4 pixels of a column of the copy). Its width and height are the page's
// divided by 4, rounded down.
PixPtr SmallCopy(PIX *grey) {
    static_assert(kReduction == 4, "a word of a grey row holds 4 pixels");
    const GreyRows rows(grey);
    const int width = rows.width / kReduction, height = rows.height / kReduction;
    PixPtr small(pixCreate(width, height, 8));
    if (!small)
        return nullptr;
    std::vector<uint32_t> sums(static_cast<size_t>(width));
    const int words = pixGetWpl(small.get());
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < kReduction; ++dy) {
            const l_uint32 *line = rows.Row(kReduction * y + dy);
            for (int x = 0; x < width; ++x) {
                const uint32_t word = line[x];
                const uint32_t pairs = (word & 0x00FF00FFu) + ((word >> 8) & 0x00FF00FFu);
                sums[x] += (pairs & 0xFFFFu) + (pairs >> 16);
            }
        }
        l_uint32 *out = pixGetData(small.get()) + static_cast<size_t>(y) * words;
        for (int x = 0; x < width; ++x)
            SET_DATA_BYTE(out, x, (sums[x] + 8) / 16);
    }
    return small;
}

// Sets in `out` the pixels of the page row `line` from `x0` (a multiple of 32) on, `count`
// of them, whose grey level is below their cut-off: `cuts` is a row of the small copy's
// levels. The 4 pixels in a word of the row share one level.
void ThresholdRow(const l_uint32 *line, int lineWords, const uint8_t *cuts, int cutsWidth, int x0,
                  int count, l_uint32 *out) {
    const int first = x0 / kReduction; // the row's word, and the small copy's column
    const int lastCut = cutsWidth - 1;
    const int outWords = (count + 31) / 32;
    for (int j = 0; j < outWords; ++j) {
        l_uint32 bits = 0;
        for (int q = 0; q < 8; ++q) {
            const int k = first + 8 * j + q;
            if (k >= lineWords)
                break;
            const uint32_t word = line[k];
            const uint32_t cut = cuts[std::min(k, lastCut)];
            const uint32_t nibble = ((word >> 24) < cut) << 3 |
                                    (((word >> 16) & 0xFFu) < cut) << 2 |
                                    (((word >> 8) & 0xFFu) < cut) << 1 | ((word & 0xFFu) < cut);
            bits |= nibble << (28 - 4 * q);
        }
        out[j] = bits;
    }
    if (count % 32 != 0)
        out[outWords - 1] &= ~(0xFFFFFFFFu >> (count % 32));
}

// The page's dark pixels: ink by the local rule everywhere, and inside the sharp solid
// regions also what the paper-map rule finds dark. One pass over the page, through the
// small copy's cut-off levels. With `reference`, also the reference binarisation of the
// page's central part; `referenceOnly` makes that alone (for the other rules, which decide
// the dark pixels themselves) and gives null.
PixPtr DocumentThreshold(PIX *grey, InkReference *reference, bool referenceOnly = false) {
    const int width = pixGetWidth(grey), height = pixGetHeight(grey);
    if (width < 4 * kReduction * kMapTile || height < 4 * kReduction * kMapTile)
        return nullptr;
    PixPtr small = SmallCopy(grey);
    if (!small)
        return nullptr;
    TileMaps maps;
    if (!MakeTileMaps(small.get(), maps))
        return nullptr;
    CutMap cuts = LocalCuts(small.get(), maps);
    PixPtr darkSmall = referenceOnly ? nullptr : DarkByPaperMap(small.get(), maps);
    if (!darkSmall && !referenceOnly)
        return nullptr;
    if (PixPtr solids = darkSmall ? SharpSolids(darkSmall.get(), small.get()) : nullptr) {
        const int words = pixGetWpl(solids.get());
        for (int y = 0; y < cuts.height; ++y) {
            const l_uint32 *line = pixGetData(solids.get()) + static_cast<size_t>(y) * words;
            const uint8_t *norm = maps.normCut.data() + maps.Row(y);
            uint8_t *ink = cuts.InkRow(y);
            for (int x = 0; x < cuts.width; ++x)
                if (GET_DATA_BIT(line, x))
                    ink[x] = std::max(ink[x], norm[maps.Column(x)]);
        }
    }

    PixPtr dark(referenceOnly ? nullptr : pixCreate(width, height, 1));
    if (!dark && !referenceOnly)
        return nullptr;
    // The central part, for the ink guard (starting on a word of the page's rows).
    const int centreX = width / 4 / 32 * 32, centreY = height / 4;
    const int centreWidth = width - 2 * centreX, centreHeight = height - 2 * centreY;
    PixPtr centre;
    if (reference != nullptr) {
        centre.reset(pixCreate(centreWidth, centreHeight, 1));
        if (!centre)
            return nullptr;
    }
    const GreyRows rows(grey);
    const int darkWords = dark ? pixGetWpl(dark.get()) : 0;
    const int centreWords = centre ? pixGetWpl(centre.get()) : 0;
    for (int y = 0; y < height; ++y) {
        const size_t smallRow = static_cast<size_t>(std::min(y / kReduction, cuts.height - 1));
        const l_uint32 *line = rows.Row(y);
        if (dark)
            ThresholdRow(line, rows.words, cuts.ink.data() + smallRow * cuts.width, cuts.width, 0,
                         width, pixGetData(dark.get()) + static_cast<size_t>(y) * darkWords);
        if (centre && y >= centreY && y < centreY + centreHeight)
            ThresholdRow(line, rows.words, cuts.reference.data() + smallRow * cuts.width,
                         cuts.width, centreX, centreWidth,
                         pixGetData(centre.get()) + static_cast<size_t>(y - centreY) * centreWords);
    }
    if (reference != nullptr) {
        reference->central = std::move(centre);
        reference->x = centreX;
        reference->y = centreY;
    }
    return dark;
}

} // namespace

bool ParseThreshold(const std::string &text, ThresholdSettings &settings, std::string &error) {
    if (text == "adaptive") {
        settings.rule = ThresholdRule::Adaptive;
        return true;
    }
    if (text == "nearest") {
        settings.rule = ThresholdRule::Nearest;
        return true;
    }
    int level = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
    if (ec != std::errc() || end != text.data() + text.size() || level < 1 || level > 255) {
        error = "--threshold needs adaptive, nearest or a level from 1 to 255, not '" + text + "'";
        return false;
    }
    settings.rule = ThresholdRule::Fixed;
    settings.level = level;
    return true;
}

bool ReduceToOneBit(CxImage &page, const ThresholdSettings &settings, std::string &error,
                    InkReference *reference, PageOverview *overview) {
    if (reference != nullptr)
        *reference = InkReference{};
    if (page.GetBpp() == 1)
        return true;
    SilenceLeptonica();
    // The nearest-colour rule works on the page itself; grey is for the others and the guard.
    PixPtr grey =
        settings.rule != ThresholdRule::Nearest || reference != nullptr || overview != nullptr
            ? GreyOf(page)
            : nullptr;
    if (grey && overview != nullptr)
        *overview = OverviewOfGrey(grey.get());
    PixPtr dark;
    if (settings.rule == ThresholdRule::Adaptive) {
        if (grey)
            dark = DocumentThreshold(grey.get(), reference);
        if (grey && !dark) // a page too small for a map of its paper
            dark.reset(pixThresholdToBinary(grey.get(), 128));
    } else {
        // The guard's reference all the same.
        if (grey && reference != nullptr)
            DocumentThreshold(grey.get(), reference, true);
        if (settings.rule == ThresholdRule::Nearest) {
            if (page.DecreaseBpp(1, false, nullptr, 0))
                return true;
            error =
                page.GetLastError()[0] ? page.GetLastError() : "cannot reduce the page to 1 bit";
            return false;
        }
        if (grey)
            dark.reset(pixThresholdToBinary(grey.get(), settings.level));
    }
    if (!dark || !StoreDarkPixels(dark.get(), page)) {
        error = "out of memory while reducing the page to black and white";
        return false;
    }
    return true;
}

} // namespace cleaning
