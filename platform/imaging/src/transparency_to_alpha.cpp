// Transparency of the table or of one colour moved into the alpha channel; see
// transparency_to_alpha.h.
#include "transparency_to_alpha.h"

#include <cstring>

namespace imaging {

bool MoveTransparencyToAlpha(CxImage &image) {
    if (!image.IsValid())
        return true;
    const uint32_t colours = image.GetNumColors();
    const bool alphaPalette = image.AlphaPaletteIsEnabled();
    // The opacity each table entry gives its pixels: 0 for the transparent index, the
    // fourth byte under an alpha palette. A table whose fourth bytes are all 0 carries no
    // alpha (the drawing and AlphaStrip read it the same way).
    bool paletteAlpha = false;
    for (uint32_t i = 0; i < colours && alphaPalette; ++i)
        paletteAlpha = paletteAlpha || image.GetPaletteColor(i).rgbReserved != 0;
    uint8_t entryAlpha[256];
    std::memset(entryAlpha, 255, sizeof entryAlpha);
    bool tableTransparent = false;
    const int32_t transIndex = image.GetTransIndex();
    for (uint32_t i = 0; i < colours; ++i) {
        if (paletteAlpha)
            entryAlpha[i] = image.GetPaletteColor(i).rgbReserved;
        if (transIndex >= 0 && i == static_cast<uint32_t>(transIndex))
            entryAlpha[i] = 0;
        tableTransparent = tableTransparent || entryAlpha[i] != 255;
    }
    const bool colourTransparent = image.IsTransColorEnabled() && image.GetBpp() == 24;
    const bool transparent = tableTransparent || colourTransparent;
    const bool hadAlpha = image.AlphaIsValid();
    if (transparent && !image.AlphaCreate()) {
        image.SetLastError("Not enough memory for the alpha channel");
        return false;
    }
    const RGBQUAD hidden = image.GetTransColor();
    bool opaque = true;
    for (uint32_t y = 0; y < image.GetHeight() && transparent; ++y) {
        uint8_t *alphaRow = image.AlphaGetRow(y);
        const uint8_t *row = image.GetRow(y);
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            unsigned factor = 255;
            if (image.GetBpp() == 24) {
                const uint8_t *p = row + 3 * static_cast<size_t>(x);
                if (p[0] == hidden.rgbBlue && p[1] == hidden.rgbGreen && p[2] == hidden.rgbRed)
                    factor = 0;
            } else {
                factor = entryAlpha[image.GetPixelIndex(x, y)];
            }
            alphaRow[x] = static_cast<uint8_t>((alphaRow[x] * factor + 127) / 255);
            opaque = opaque && alphaRow[x] == 255;
        }
    }
    if (transparent && opaque && !hadAlpha)
        image.AlphaDelete();
    // A table without alpha has 0 in its fourth bytes.
    for (uint32_t i = 0; i < colours && alphaPalette; ++i) {
        RGBQUAD entry = image.GetPaletteColor(i);
        entry.rgbReserved = 0;
        image.SetPaletteColor(i, entry);
    }
    image.SetTransIndex(-1);
    image.AlphaPaletteEnable(false);
    image.EnableTransColor(false);
    return true;
}

} // namespace imaging
