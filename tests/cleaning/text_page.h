// A drawn page of printed text for the tests of straightening and standing pages upright:
// lines of English in Leptonica's own bitmap font (a serif type with ascenders and
// descenders, as in a book), on a page the size of a letter page at 150 dpi, with margins.
// Small enough to measure quickly, large enough to hold forty lines.
#ifndef TRIMORA_TESTS_TEXT_PAGE_H
#define TRIMORA_TESTS_TEXT_PAGE_H

#include <memory>
#include <string>

#include <leptonica/allheaders.h>

#include "pix_bridge.h"
#include "ximage.h"

namespace testsupport {

inline constexpr int kTextPageWidth = 1275;
inline constexpr int kTextPageHeight = 1650;

// 1 bit, 1 = ink.
inline cleaning::PixPtr DrawTextPage() {
    static const char *kLines[] = {
        "The harbour lighthouse keeper wrote letters every evening about",
        "ships and weather, the tides, the gulls and the long grey swell",
        "that rolled in from the west before a storm. Quietly he folded",
        "each page, sealed it with wax, and put it by the lamp. In spring",
        "a boy brought the post up the cliff path, and took the letters",
        "down to the village, where the judge, the baker and the priest",
        "read them aloud by the fire: quick brown foxes, lazy dogs, and",
        "jumping frogs were the least of what the keeper saw from above.",
    };
    cleaning::SilenceLeptonica();
    cleaning::PixPtr page(pixCreate(kTextPageWidth, kTextPageHeight, 1));
    L_BMF *font = bmfCreate(nullptr, 8);
    if (!page || font == nullptr)
        return nullptr;
    const int lineHeight = font->lineheight + font->lineheight / 2;
    int line = 0;
    for (int y = 150; y + lineHeight < kTextPageHeight - 150; y += lineHeight, ++line) {
        l_int32 width = 0, overflow = 0;
        pixSetTextline(page.get(), font, kLines[line % 8], 1, 120, y, &width, &overflow);
    }
    bmfDestroy(&font);
    return page;
}

// The drawing as a 1-bit image (white at 0), or as an 8-bit grey scan: ink 30, paper 225.
inline void TextPageImage(PIX *dark, uint32_t bpp, CxImage &image) {
    cleaning::StoreDarkPixels(dark, image);
    if (bpp == 1)
        return;
    const uint32_t width = image.GetWidth(), height = image.GetHeight();
    CxImage grey;
    grey.Create(width, height, 8, CXIMAGE_FORMAT_PNG);
    grey.SetGrayPalette();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            grey.GetRow(y)[x] = image.GetPixelIndex(x, y) == 1 ? 30 : 225;
    image.Copy(grey);
}

// The tilt that Leptonica's plain measure finds on a 1-bit image's dark pixels, in
// degrees; confidence in `confidence`.
inline double MeasuredSkew(const CxImage &oneBit, double *confidence = nullptr) {
    cleaning::PixPtr dark = cleaning::DarkPixelsOf(oneBit);
    l_float32 angle = 0, conf = 0;
    if (!dark || pixFindSkew(dark.get(), &angle, &conf) != 0)
        return 1e9;
    if (confidence != nullptr)
        *confidence = conf;
    return angle;
}

} // namespace testsupport

#endif
