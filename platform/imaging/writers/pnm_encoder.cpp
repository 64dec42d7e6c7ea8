// Netpbm files in their binary forms: 1-bit images as PBM (P4, where 1 is black, so each
// pixel goes through its colour: dark by the same R + G + B < 383 rule as the reduction
// to black and white), grey palettes as PGM (P5), everything else as PPM (P6); or the
// kind the output's extension names, the image reduced to it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "encoders.h"

namespace imaging {

namespace {

bool WriteAll(FILE *file, const void *data, size_t size, std::string &error) {
    if (std::fwrite(data, 1, size, file) == size)
        return true;
    error = std::string("cannot write: ") + std::strerror(errno);
    return false;
}

bool IsDark(const RGBQUAD &c) {
    return c.rgbRed + c.rgbGreen + c.rgbBlue < 383;
}

uint8_t Luma(const RGBQUAD &c) {
    return static_cast<uint8_t>((299u * c.rgbRed + 587u * c.rgbGreen + 114u * c.rgbBlue + 500u) /
                                1000u);
}

// P4 rows of a deeper image, each pixel reduced to black or white on its own.
bool WriteReducedBitmap(const CxImage &image, FILE *file, std::string &error) {
    const uint32_t width = image.GetWidth();
    std::vector<uint8_t> row((width + 7) / 8);
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < width; ++x)
            if (IsDark(image.GetPixelColor(x, y)))
                row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        if (!WriteAll(file, row.data(), row.size(), error))
            return false;
    }
    return true;
}

} // namespace

bool EncodePnm(const CxImage &image, FILE *file, std::string &error, PnmKind kind) {
    const uint32_t width = image.GetWidth();
    const uint32_t height = image.GetHeight();
    const uint32_t bpp = image.GetBpp();
    const bool greyPalette = bpp <= 8 && image.IsGrayScale();
    const bool bitmap = kind == PnmKind::Bitmap || (kind == PnmKind::FromImage && bpp == 1);
    const bool grey =
        kind == PnmKind::Grey || (kind == PnmKind::FromImage && bpp != 1 && greyPalette);
    char header[64];
    int length = std::snprintf(header, sizeof header, "%s\n%u %u\n%s",
                               bitmap ? "P4"
                               : grey ? "P5"
                                      : "P6",
                               width, height, bitmap ? "" : "255\n");
    if (!WriteAll(file, header, static_cast<size_t>(length), error))
        return false;

    if (bitmap && bpp != 1)
        return WriteReducedBitmap(image, file, error);
    if (bitmap) {
        // Rows are copied byte-wise, inverted when index 0 is the dark colour.
        const bool zeroIsDark = IsDark(image.GetPaletteColor(0));
        const bool oneIsDark = IsDark(image.GetPaletteColor(1));
        const size_t bytes = (width + 7) / 8;
        std::vector<uint8_t> row(bytes);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t *in = image.GetRow(y);
            for (size_t i = 0; i < bytes; ++i) {
                uint8_t v = in[i];
                if (zeroIsDark && oneIsDark)
                    v = 0xFF;
                else if (!zeroIsDark && !oneIsDark)
                    v = 0;
                else if (zeroIsDark)
                    v = static_cast<uint8_t>(~v);
                row[i] = v;
            }
            if (width % 8)
                row[bytes - 1] &= static_cast<uint8_t>(0xFF00u >> (width % 8));
            if (!WriteAll(file, row.data(), bytes, error))
                return false;
        }
        return true;
    }

    std::vector<uint8_t> row(static_cast<size_t>(width) * (grey ? 1 : 3));
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t *out = row.data();
        for (uint32_t x = 0; x < width; ++x) {
            RGBQUAD c = image.GetPixelColor(x, y);
            if (grey) {
                *out++ = greyPalette ? c.rgbRed : Luma(c);
            } else {
                *out++ = c.rgbRed;
                *out++ = c.rgbGreen;
                *out++ = c.rgbBlue;
            }
        }
        if (!WriteAll(file, row.data(), row.size(), error))
            return false;
    }
    return true;
}

} // namespace imaging
