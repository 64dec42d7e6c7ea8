// The library against a deliberately plain model of the peeling, over thousands of
// random pages: sizes from 0 to a few hundred (widths of every remainder mod 8, many
// under 15), dark bands of random depth and density, random colour tables and fill bits.
// The model works pixel by pixel on a grid of booleans and knows nothing of bytes, masks
// or strides; the comparison covers every byte of the result block.
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "dib_test_support.h"

namespace {

using dibtest::Picture;

// One pass of the model: clears lines 0, 1, ... as given by `line`, counting each line's
// dark pixels before clearing, and stops after the first line from index 14 on whose
// count is at most `threshold`.
template <typename Pixels>
void ModelPass(int lines, int64_t threshold, Pixels pixelsOfLine, Picture &page) {
    for (int n = 0; n < lines; ++n) {
        int64_t count = 0;
        for (auto [x, y] : pixelsOfLine(n)) {
            count += page.At(x, y);
            page.Set(x, y, false);
        }
        if (count <= threshold && n >= 14)
            return;
    }
}

Picture ModelPeel(Picture page) {
    const int w = page.width, h = page.height;
    const int counted = w / 8 * 8; // the row passes see whole bytes only
    auto row = [&](int y) {
        std::vector<std::pair<int, int>> pixels;
        for (int x = 0; x < counted; ++x)
            pixels.emplace_back(x, y);
        return pixels;
    };
    auto column = [&](int x) {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < h; ++y)
            pixels.emplace_back(x, y);
        return pixels;
    };
    ModelPass(
        h, w - w / 3, [&](int n) { return row(n); }, page);
    ModelPass(
        h, w - w / 3, [&](int n) { return row(h - 1 - n); }, page);
    ModelPass(
        w, h - h / 3, [&](int n) { return column(n); }, page);
    ModelPass(
        w, h - h / 3, [&](int n) { return column(w - 1 - n); }, page);
    return page;
}

struct RandomPage {
    Picture dark;             // the picture as seen by the library (true: dark)
    std::vector<uint8_t> dib; // the packed DIB handed over
    bool zeroIsBlack;
};

class PageMaker {
  public:
    explicit PageMaker(uint32_t seed) : random_(seed) {}

    RandomPage Make() {
        int width = Size(), height = Size();
        int bands[4] = {Depth(height), Depth(height), Depth(width), Depth(width)};
        double bandDensity = Uniform(0.5, 1.0), textDensity = Uniform(0.0, 0.4);
        Picture page = Picture::Drawn(width, height, [&](int x, int y) {
            bool inBand =
                y < bands[0] || y >= height - bands[1] || x < bands[2] || x >= width - bands[3];
            return Uniform(0, 1) < (inBand ? bandDensity : textDensity);
        });

        RandomPage made{page, {}, false};
        dibtest::DibFields fields;
        fields.width = Chance(0.1) ? -width : width;
        fields.height = Chance(0.2) ? -height : height;
        for (uint8_t &c : fields.colours)
            c = static_cast<uint8_t>(random_());
        int table = static_cast<int>(random_() % 3);
        if (table == 0) { // black first: bits are stored with 0 for dark
            fields.colours[0] = fields.colours[1] = fields.colours[2] = 0;
            made.zeroIsBlack = true;
        } else if (table == 1) { // white first
            fields.colours[0] = fields.colours[1] = fields.colours[2] = 255;
        } else if (fields.colours[0] == 0 && fields.colours[1] == 0 && fields.colours[2] == 0) {
            fields.colours[2] = 1;
        }
        std::vector<uint8_t> rows = dibtest::RowsOf(page);
        // Random fill bits, and the stored polarity.
        size_t stride = dibtest::Stride(width);
        for (int y = 0; y < height; ++y)
            for (size_t bit = static_cast<size_t>(width); bit < stride * 8; ++bit)
                if (Chance(0.5))
                    rows[y * stride + bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        if (made.zeroIsBlack)
            for (uint8_t &b : rows)
                b = static_cast<uint8_t>(~b);
        made.dib = dibtest::MakeDibBytes(fields, rows);
        return made;
    }

  private:
    int Size() {
        switch (random_() % 4) {
        case 0:
            return static_cast<int>(random_() % 16); // no room for 15 lines a side
        case 1:
            return 15 + static_cast<int>(random_() % 30);
        default:
            return static_cast<int>(random_() % 301);
        }
    }
    int Depth(int size) { return size == 0 ? 0 : static_cast<int>(random_() % (size / 3 + 1)); }
    double Uniform(double low, double high) {
        return low + (high - low) * (random_() / 4294967296.0);
    }
    bool Chance(double p) { return Uniform(0, 1) < p; }

    std::mt19937 random_;
};

// The block the library must give for `page`: a fresh header, white then black, the
// model's pixels with 1 for dark, and the input's fill bits in that polarity.
std::vector<uint8_t> ExpectedResult(const RandomPage &page) {
    const std::vector<uint8_t> &in = page.dib;
    const int w = page.dark.width, h = page.dark.height;
    const size_t stride = dibtest::Stride(w);
    Picture peeled = ModelPeel(page.dark);

    std::vector<uint8_t> out(48 + stride * h, 0);
    dibtest::WriteU32(out, 0, 40);
    dibtest::WriteU32(out, 4, static_cast<uint32_t>(w));
    dibtest::WriteU32(out, 8, static_cast<uint32_t>(dibtest::ReadI32(in, 8) < 0 ? -h : h));
    dibtest::WriteU16(out, 12, 1);
    dibtest::WriteU16(out, 14, 1);
    dibtest::WriteU32(out, 20, static_cast<uint32_t>(stride * h));
    dibtest::WriteU32(out, 32, 2);
    dibtest::WriteU32(out, 36, 2);
    out[40] = out[41] = out[42] = 255;
    for (int y = 0; y < h; ++y)
        for (size_t bit = 0; bit < stride * 8; ++bit) {
            size_t at = 48 + y * stride + bit / 8;
            auto mask = static_cast<uint8_t>(0x80 >> (bit % 8));
            bool set = bit < static_cast<size_t>(w) ? peeled.At(static_cast<int>(bit), y)
                                                    : ((in[at] & mask) != 0) != page.zeroIsBlack;
            if (set)
                out[at] |= mask;
        }
    return out;
}

TEST(PeelProperty, LibraryMatchesThePixelModel) {
    constexpr uint32_t kSeed = 20240611;
    constexpr int kPages = 3000;
    PageMaker maker(kSeed);
    for (int i = 0; i < kPages; ++i) {
        RandomPage page = maker.Make();
        dibtest::RunOutcome outcome = dibtest::RunLibrary(page.dib);
        ASSERT_EQ(outcome.code, TR_OK) << "page " << i;
        std::vector<uint8_t> expected = ExpectedResult(page);
        if (outcome.result != expected) {
            std::ostringstream why;
            why << "page " << i << " of seed " << kSeed << ", " << page.dark.width << "x"
                << page.dark.height << (page.zeroIsBlack ? ", black first" : "");
            if (page.dark.width <= 120 && page.dark.height <= 120)
                why << "\ninput:\n"
                    << dibtest::Draw(page.dark) << "model:\n"
                    << dibtest::Draw(ModelPeel(page.dark)) << "library:\n"
                    << dibtest::Draw(dibtest::PictureOf(outcome.result));
            FAIL() << why.str();
        }
    }
}

} // namespace
