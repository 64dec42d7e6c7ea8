// Preparing a decoded page for cleaning; see page_preparation.h.
#include "page_preparation.h"

#include "image_orientation.h"

namespace cleaning {

namespace {

const RGBQUAD kWhite = MakeRGBQuad(255, 255, 255);

bool SameColour(const uint8_t *bgr, RGBQUAD colour) {
    return bgr[0] == colour.rgbBlue && bgr[1] == colour.rgbGreen && bgr[2] == colour.rgbRed;
}

// A transparent pixel is background: it must come out as paper, not as whatever colour
// happens to be stored under it (often black).
bool FlattenAgainstWhite(CxImage &page) {
    if (page.GetTransIndex() >= 0 &&
        page.GetTransIndex() < static_cast<int32_t>(page.GetNumColors())) {
        RGBQUAD white = kWhite;
        white.rgbReserved =
            page.GetPaletteColor(static_cast<uint32_t>(page.GetTransIndex())).rgbReserved;
        page.SetPaletteColor(static_cast<uint32_t>(page.GetTransIndex()), white);
    }
    page.SetTransIndex(-1);
    if (page.IsTransColorEnabled() && page.GetBpp() == 24) {
        const RGBQUAD transparent = page.GetTransColor();
        for (uint32_t y = 0; y < page.GetHeight(); ++y) {
            uint8_t *pixel = page.GetRow(y);
            for (uint32_t x = 0; x < page.GetWidth(); ++x, pixel += 3)
                if (SameColour(pixel, transparent))
                    pixel[0] = pixel[1] = pixel[2] = 255;
        }
    }
    page.EnableTransColor(false);
    // Fourth bytes of a table that is not an alpha palette mean nothing (BMP files often
    // leave junk there); AlphaStrip would take them for alpha.
    if (!page.AlphaPaletteIsEnabled())
        for (uint32_t i = 0; i < page.GetNumColors(); ++i) {
            RGBQUAD entry = page.GetPaletteColor(i);
            entry.rgbReserved = 0;
            page.SetPaletteColor(i, entry);
        }
    page.SetTransColor(kWhite); // the background AlphaStrip blends against
    return page.AlphaStrip();
}

} // namespace

bool PreparePage(CxImage &page, std::string &error) {
    if (!FlattenAgainstWhite(page) || !imaging::ApplyOrientation(page)) {
        error =
            page.GetLastError()[0] ? page.GetLastError() : "out of memory while preparing the page";
        return false;
    }
    return true;
}

} // namespace cleaning
