// Flattening transparency for output that has none (printing): every pixel becomes the
// alpha-weighted mix of its colour and the transparent colour.
#include <cstdlib>

#include "ximage.h"

namespace {

uint8_t Mix(uint8_t colour, uint8_t background, unsigned alpha) {
    // (colour * alpha + background * (255 - alpha)) / 255 rounded to nearest: adding 128
    // and folding the high byte back in divides by 255 exactly over this whole range.
    unsigned v = colour * alpha + background * (255 - alpha) + 128;
    return static_cast<uint8_t>((v + (v >> 8)) >> 8);
}

} // namespace

bool CxImage::AlphaStrip() {
    if (pixels_ == nullptr)
        return false;
    // A table counts as carrying alpha as soon as one entry has a non-zero fourth byte,
    // whether or not the alpha palette is switched on: printing must never let such a
    // table through unflattened.
    bool paletteAlpha = false;
    for (uint32_t i = 0; i < GetNumColors(); ++i)
        paletteAlpha = paletteAlpha || palette_[i].rgbReserved != 0;
    if (alpha_ == nullptr && !paletteAlpha)
        return true;

    CxImage flat;
    flat.SetMaxPixels(UINT64_MAX);
    if (flat.Create(width_, height_, 24, type_) == nullptr) {
        SetLastError(flat.GetLastError());
        return false;
    }
    const RGBQUAD background = transColor_;
    for (uint32_t y = 0; y < height_; ++y) {
        uint8_t *out = flat.GetRow(y);
        const uint8_t *alphaRow = AlphaGetRow(y);
        for (uint32_t x = 0; x < width_; ++x, out += 3) {
            RGBQUAD c = GetPixelColor(x, y);
            unsigned alpha = alphaRow ? alphaRow[x] : 255;
            if (paletteAlpha)
                alpha = (alpha * c.rgbReserved + 127) / 255;
            out[0] = Mix(c.rgbBlue, background.rgbBlue, alpha);
            out[1] = Mix(c.rgbGreen, background.rgbGreen, alpha);
            out[2] = Mix(c.rgbRed, background.rgbRed, alpha);
        }
    }
    std::free(pixels_);
    pixels_ = flat.pixels_;
    flat.pixels_ = nullptr;
    bpp_ = 24;
    stride_ = flat.stride_;
    AlphaDelete();
    alphaPalette_ = false;
    transIndex_ = -1;
    return true;
}
