// Comparing decoded images with reference pictures. References (PNG, PPM, PGM, PBM) are
// read with Qt's own readers, which are independent of the decoders under test; both
// sides are compared as 8-bit RGBA.
#ifndef TRIMORA_REFERENCE_IMAGE_H
#define TRIMORA_REFERENCE_IMAGE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QColor>
#include <QImage>

#include "ximage.h"

namespace testsupport {

// The image as Qt sees it: every pixel's colour resolved through the palette, alpha from
// the alpha channel (or the alpha palette), opaque otherwise. Transparent indices and
// colours are not applied: a reference shows the stored colour for those.
inline QImage ToQImage(const CxImage &image) {
    QImage out(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
               QImage::Format_RGBA8888);
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        const uint8_t *alphaRow = image.AlphaGetRow(y);
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            RGBQUAD c = image.GetPixelColor(x, y);
            int alpha = 255;
            if (alphaRow != nullptr)
                alpha = alphaRow[x];
            else if (image.AlphaPaletteIsEnabled())
                alpha = c.rgbReserved;
            out.setPixelColor(static_cast<int>(x), static_cast<int>(y),
                              QColor(c.rgbRed, c.rgbGreen, c.rgbBlue, alpha));
        }
    }
    return out;
}

struct ImageDifference {
    bool sameSize = false;
    uint64_t differentPixels = 0; // pixels where some channel differs by more than tolerance
    int peak = 0;                 // largest channel difference
};

// Compares colour channels, and alpha when `compareAlpha`; fully transparent pixels
// compare equal whatever their colour when both sides are transparent.
inline ImageDifference Compare(const QImage &actualIn, const QImage &expectedIn,
                               int tolerance = 0, bool compareAlpha = true) {
    ImageDifference d;
    QImage a = actualIn.convertToFormat(QImage::Format_RGBA8888);
    QImage e = expectedIn.convertToFormat(QImage::Format_RGBA8888);
    d.sameSize = a.size() == e.size();
    if (!d.sameSize)
        return d;
    for (int y = 0; y < a.height(); ++y) {
        const uint8_t *pa = a.constScanLine(y);
        const uint8_t *pe = e.constScanLine(y);
        for (int x = 0; x < a.width(); ++x, pa += 4, pe += 4) {
            if (compareAlpha && pa[3] == 0 && pe[3] == 0)
                continue;
            int worst = 0;
            for (int c = 0; c < (compareAlpha ? 4 : 3); ++c)
                worst = std::max(worst, std::abs(int(pa[c]) - int(pe[c])));
            d.peak = std::max(d.peak, worst);
            if (worst > tolerance)
                ++d.differentPixels;
        }
    }
    return d;
}

} // namespace testsupport

#endif
