// Decoding an image XObject; see image_decoding.h.
#include "image_decoding.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ccitt_strip.h"
#include "jbig2_page.h"

namespace pdf {
namespace {

size_t RowBytes(const ImageDescription &d) {
    return (size_t{d.width} * d.components * d.bitsPerComponent + 7) / 8;
}

// The i-th sample of a row; 16-bit samples give their high byte.
inline uint32_t Sample(const uint8_t *row, size_t i, uint32_t bits) {
    switch (bits) {
    case 8:
        return row[i];
    case 16:
        return row[2 * i];
    case 1:
        return (row[i >> 3] >> (7 - (i & 7))) & 1u;
    case 2:
        return (row[i >> 2] >> (6 - 2 * (i & 3))) & 3u;
    default:
        return (row[i >> 1] >> (4 - 4 * (i & 1))) & 15u;
    }
}

uint32_t MaxSample(uint32_t bits) {
    return bits >= 8 ? 255u : (1u << bits) - 1;
}

// Per component, each sample value's level 0-255 after the /Decode array.
std::vector<std::array<uint8_t, 256>> Levels(const ImageDescription &d) {
    std::vector<std::array<uint8_t, 256>> levels(d.components);
    const uint32_t top = MaxSample(d.bitsPerComponent);
    for (uint32_t c = 0; c < d.components; ++c) {
        double low = d.decode.empty() ? 0.0 : d.decode[2 * c];
        double high = d.decode.empty() ? 1.0 : d.decode[2 * c + 1];
        for (uint32_t v = 0; v <= top; ++v) {
            double level = (low + v * (high - low) / top) * 255.0;
            levels[c][v] = static_cast<uint8_t>(std::clamp(std::lround(level), 0L, 255L));
        }
    }
    return levels;
}

RGBQUAD ColourOf(ColourModel model, const uint8_t *values) {
    switch (model) {
    case ColourModel::Gray:
        return MakeRGBQuad(values[0], values[0], values[0]);
    case ColourModel::Rgb:
        return MakeRGBQuad(values[0], values[1], values[2]);
    case ColourModel::Cmyk: {
        auto ink = [&](uint8_t c) {
            return static_cast<uint8_t>((255 - c) * (255 - values[3]) / 255);
        };
        return MakeRGBQuad(ink(values[0]), ink(values[1]), ink(values[2]));
    }
    default:
        return MakeRGBQuad(0, 0, 0);
    }
}

bool Bilevel(const ImageDescription &d, const uint8_t *samples, CxImage &image) {
    if (image.Create(d.width, d.height, 1, CXIMAGE_FORMAT_UNKNOWN) == nullptr)
        return false;
    const size_t rowBytes = RowBytes(d);
    for (uint32_t y = 0; y < d.height; ++y)
        std::copy_n(samples + y * rowBytes, rowBytes, image.GetRow(y));
    // Sample 0 is black (grey 0, or a mask's painted pixel) unless /Decode turns it round.
    const bool inverted = !d.decode.empty() && d.decode[0] > d.decode[1];
    image.SetPaletteColor(inverted ? 1 : 0, MakeRGBQuad(0, 0, 0));
    image.SetPaletteColor(inverted ? 0 : 1, MakeRGBQuad(255, 255, 255));
    return true;
}

bool Palette(const ImageDescription &d, const uint8_t *samples, CxImage &image) {
    if (image.Create(d.width, d.height, 8, CXIMAGE_FORMAT_UNKNOWN) == nullptr)
        return false;
    if (d.model == ColourModel::Indexed) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t entry = std::min(i, d.hival);
            image.SetPaletteColor(
                i, ColourOf(d.baseModel, d.lookup.data() + size_t{entry} * d.baseComponents));
        }
    } else {
        image.SetGrayPalette();
    }
    const auto levels = Levels(d);
    const size_t rowBytes = RowBytes(d);
    const bool indexed = d.model == ColourModel::Indexed;
    for (uint32_t y = 0; y < d.height; ++y) {
        const uint8_t *row = samples + y * rowBytes;
        uint8_t *out = image.GetRow(y);
        for (uint32_t x = 0; x < d.width; ++x) {
            uint32_t v = Sample(row, x, d.bitsPerComponent);
            out[x] = indexed ? static_cast<uint8_t>(v) : levels[0][v];
        }
    }
    return true;
}

bool TrueColour(const ImageDescription &d, const uint8_t *samples, CxImage &image) {
    if (image.Create(d.width, d.height, 24, CXIMAGE_FORMAT_UNKNOWN) == nullptr)
        return false;
    const auto levels = Levels(d);
    const size_t rowBytes = RowBytes(d);
    uint8_t values[4] = {};
    for (uint32_t y = 0; y < d.height; ++y) {
        const uint8_t *row = samples + y * rowBytes;
        uint8_t *out = image.GetRow(y);
        for (uint32_t x = 0; x < d.width; ++x) {
            for (uint32_t c = 0; c < d.components; ++c)
                values[c] =
                    levels[c][Sample(row, size_t{x} * d.components + c, d.bitsPerComponent)];
            RGBQUAD colour = ColourOf(d.model, values);
            out[3 * x] = colour.rgbBlue;
            out[3 * x + 1] = colour.rgbGreen;
            out[3 * x + 2] = colour.rgbRed;
        }
    }
    return true;
}

bool FromSamples(const ImageDescription &d, const uint8_t *samples, CxImage &image,
                 std::string &error) {
    bool ok;
    if (d.components == 1 && d.bitsPerComponent == 1 && d.model != ColourModel::Indexed)
        ok = Bilevel(d, samples, image);
    else if (d.components == 1)
        ok = Palette(d, samples, image);
    else if (d.model == ColourModel::Rgb || d.model == ColourModel::Cmyk)
        ok = TrueColour(d, samples, image);
    else {
        error = "the image's colours are not supported";
        return false;
    }
    if (!ok)
        error = image.GetLastError();
    return ok;
}

// Fax and JBIG2 rows code black as 1; as samples black is 0, unless /BlackIs1.
void Invert(std::vector<uint8_t> &rows) {
    for (uint8_t &byte : rows)
        byte = static_cast<uint8_t>(~byte);
}

// A picture that the codec could only guess in part (libjpeg's corrupt-data warnings) is
// refused like one it cannot decode: cleaned, it would pass for the scan.
bool ByCodec(const ImageDescription &d, CxImage &image, uint32_t type, std::string &error) {
    if (!image.Decode(d.data.data(), d.data.size(), type)) {
        error = image.GetLastError();
        return false;
    }
    if (image.GetDamageNote()[0] != '\0') {
        error = std::string("the data is damaged: ") + image.GetDamageNote();
        image.Clear();
        return false;
    }
    return true;
}

} // namespace

bool DecodeImage(const ImageDescription &d, CxImage &image, std::string &error) {
    switch (d.codec) {
    case Codec::None:
        return FromSamples(d, d.data.data(), image, error);
    case Codec::Ccitt: {
        imaging::CcittLayout layout{d.width, d.height, d.ccitt.k, d.ccitt.encodedByteAlign, false};
        std::vector<uint8_t> rows;
        if (!imaging::DecodeCcittStrip(d.data.data(), d.data.size(), layout, rows, error))
            return false;
        if (!d.ccitt.blackIs1)
            Invert(rows);
        return FromSamples(d, rows.data(), image, error);
    }
    case Codec::Jbig2: {
        std::vector<uint8_t> rows;
        if (!DecodeJbig2(d.data, d.globals, d.width, d.height, rows, error))
            return false;
        Invert(rows);
        return FromSamples(d, rows.data(), image, error);
    }
    case Codec::Dct:
        if (!ByCodec(d, image, CXIMAGE_FORMAT_JPG, error))
            return false;
        break;
    case Codec::Jpx:
        if (!ByCodec(d, image, CXIMAGE_FORMAT_JP2, error) &&
            !ByCodec(d, image, CXIMAGE_FORMAT_JPC, error))
            return false;
        break;
    }
    // A PDF draws the codec's pixels as stored: an EXIF orientation inside is not applied.
    image.SetOrientation(1);
    return true;
}

} // namespace pdf
