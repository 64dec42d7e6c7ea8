// Conversions between the image object and Leptonica's PIX; see pix_bridge.h.
#include "pix_bridge.h"

#include <algorithm>
#include <mutex>

namespace cleaning {

namespace {

// A PIX row is a run of 32-bit words whose most significant byte holds the leftmost
// pixels; the image object's rows are plain bytes, leftmost first. The same bytes in
// memory therefore differ by a byte swap per word on little-endian machines.
uint32_t WordFromBytes(const uint8_t *bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void BytesFromWord(uint32_t word, uint8_t *bytes) {
    bytes[0] = static_cast<uint8_t>(word >> 24);
    bytes[1] = static_cast<uint8_t>(word >> 16);
    bytes[2] = static_cast<uint8_t>(word >> 8);
    bytes[3] = static_cast<uint8_t>(word);
}

bool DarkerIsIndexZero(const CxImage &image) {
    RGBQUAD zero = image.GetPaletteColor(0);
    RGBQUAD one = image.GetPaletteColor(1);
    return zero.rgbRed + zero.rgbGreen + zero.rgbBlue < one.rgbRed + one.rgbGreen + one.rgbBlue;
}

} // namespace

void SilenceLeptonica() {
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

PixPtr DarkPixelsOf(const CxImage &oneBit) {
    if (!oneBit.IsValid() || oneBit.GetBpp() != 1)
        return nullptr;
    const uint32_t width = oneBit.GetWidth();
    const uint32_t height = oneBit.GetHeight();
    PixPtr pix(pixCreate(static_cast<l_int32>(width), static_cast<l_int32>(height), 1));
    if (!pix)
        return nullptr;
    // The image object's stride is whole 32-bit words, exactly a PIX's.
    const uint32_t words = static_cast<uint32_t>(pixGetWpl(pix.get()));
    const uint32_t invert = DarkerIsIndexZero(oneBit) ? 0xFFFFFFFFu : 0u;
    l_uint32 *data = pixGetData(pix.get());
    // The fill bits after the last pixel of a row must be 0 in a PIX.
    const uint32_t lastWordMask = width % 32 ? ~(0xFFFFFFFFu >> (width % 32)) : 0xFFFFFFFFu;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *row = oneBit.GetRow(y);
        l_uint32 *line = data + static_cast<size_t>(y) * words;
        for (uint32_t w = 0; w < words; ++w)
            line[w] = WordFromBytes(row + 4 * w) ^ invert;
        if (words > 0)
            line[words - 1] &= lastWordMask;
    }
    return pix;
}

bool StoreDarkPixels(const PIX *dark, CxImage &image) {
    PIX *source = const_cast<PIX *>(dark); // Leptonica's accessors are not const-correct
    const auto width = static_cast<uint32_t>(pixGetWidth(source));
    const auto height = static_cast<uint32_t>(pixGetHeight(source));
    if (pixGetDepth(source) != 1 || image.Create(width, height, 1, image.GetType()) == nullptr)
        return false;
    image.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    const uint32_t words = static_cast<uint32_t>(pixGetWpl(source));
    const uint32_t stride = image.GetEffWidth();
    const l_uint32 *data = pixGetData(source);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t *row = image.GetRow(y);
        const l_uint32 *line = data + static_cast<size_t>(y) * words;
        for (uint32_t w = 0; w < words && 4 * w + 4 <= stride; ++w)
            BytesFromWord(line[w], row + 4 * w);
    }
    return true;
}

PixPtr GreyOf(const CxImage &image) {
    const uint32_t bpp = image.GetBpp();
    if (!image.IsValid() || (bpp != 4 && bpp != 8 && bpp != 24))
        return nullptr;
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    PixPtr pix(pixCreate(static_cast<l_int32>(width), static_cast<l_int32>(height), 8));
    if (!pix)
        return nullptr;
    auto greyOf = [](uint32_t red, uint32_t green, uint32_t blue) {
        return static_cast<uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
    };
    uint8_t paletteGrey[256] = {};
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
        RGBQUAD c = image.GetPaletteColor(i);
        paletteGrey[i] = greyOf(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    const uint32_t words = static_cast<uint32_t>(pixGetWpl(pix.get()));
    l_uint32 *data = pixGetData(pix.get());
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *row = image.GetRow(y);
        l_uint32 *line = data + static_cast<size_t>(y) * words;
        if (bpp == 24) {
            for (uint32_t x = 0; x < width; ++x)
                SET_DATA_BYTE(line, x, greyOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        } else if (bpp == 8) {
            for (uint32_t x = 0; x < width; ++x)
                SET_DATA_BYTE(line, x, paletteGrey[row[x]]);
        } else {
            for (uint32_t x = 0; x < width; ++x)
                SET_DATA_BYTE(line, x, paletteGrey[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]);
        }
    }
    return pix;
}

namespace {

// The set bits of a word, in a few instructions on any processor: std::popcount turns
// into a library call where the build may not assume the processor's own instruction.
struct PortableBits {
    unsigned operator()(l_uint32 word) const {
        word -= (word >> 1) & 0x55555555u;
        word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
        word = (word + (word >> 4)) & 0x0F0F0F0Fu;
        return (word * 0x01010101u) >> 24;
    }
};

// The words of rows y to bottom - 1 from firstWord to lastWord, the end words masked.
template <typename Bits>
[[gnu::always_inline]] inline uint64_t
CountWords(const l_uint32 *data, int words, int y, int bottom, int firstWord, int lastWord,
           l_uint32 firstMask, l_uint32 lastMask, Bits bits) {
    uint64_t count = 0;
    for (int row = y; row < bottom; ++row) {
        const l_uint32 *line = data + static_cast<size_t>(row) * words;
        if (firstWord == lastWord) {
            count += bits(line[firstWord] & firstMask & lastMask);
            continue;
        }
        count += bits(line[firstWord] & firstMask);
        for (int word = firstWord + 1; word < lastWord; ++word)
            count += bits(line[word]);
        count += bits(line[lastWord] & lastMask);
    }
    return count;
}

uint64_t CountWordsPortably(const l_uint32 *data, int words, int y, int bottom, int firstWord,
                            int lastWord, l_uint32 firstMask, l_uint32 lastMask) {
    return CountWords(data, words, y, bottom, firstWord, lastWord, firstMask, lastMask,
                      PortableBits{});
}

#if defined(__x86_64__) && defined(__GNUC__)
// Most x86-64 processors count bits in one instruction; the build may not assume it, so
// the count asks the processor once and takes this copy where it can.
struct InstructionBits {
    [[gnu::target("popcnt")]] unsigned operator()(l_uint32 word) const {
        return static_cast<unsigned>(__builtin_popcount(word));
    }
};

[[gnu::target("popcnt")]] uint64_t CountWordsByInstruction(const l_uint32 *data, int words, int y,
                                                           int bottom, int firstWord, int lastWord,
                                                           l_uint32 firstMask, l_uint32 lastMask) {
    return CountWords(data, words, y, bottom, firstWord, lastWord, firstMask, lastMask,
                      InstructionBits{});
}

const auto CountSetWords = [] {
    __builtin_cpu_init(); // static initialisers may run before the compiler's own
    return __builtin_cpu_supports("popcnt") ? CountWordsByInstruction : CountWordsPortably;
}();
#else
const auto CountSetWords = CountWordsPortably;
#endif

} // namespace

uint64_t DarkPixelCount(PIX *pix) {
    return DarkPixelCountIn(pix, 0, 0, pixGetWidth(pix), pixGetHeight(pix));
}

uint64_t DarkPixelCountIn(PIX *pix, int x, int y, int w, int h) {
    // A word at a time, as many as the rectangle touches, with the pixels outside it masked
    // off: Leptonica counts by byte tables and rewrites the pad bits of every row first.
    const int width = pixGetWidth(pix), height = pixGetHeight(pix);
    const int right = std::min(width, x + w), bottom = std::min(height, y + h);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= right || y >= bottom)
        return 0;
    const int words = pixGetWpl(pix);
    const l_uint32 *data = pixGetData(pix);
    const int firstWord = x / 32, lastWord = (right - 1) / 32;
    const uint32_t firstMask = 0xFFFFFFFFu >> (x % 32);
    const uint32_t lastMask = right % 32 ? ~(0xFFFFFFFFu >> (right % 32)) : 0xFFFFFFFFu;
    return CountSetWords(data, words, y, bottom, firstWord, lastWord, firstMask, lastMask);
}

} // namespace cleaning
