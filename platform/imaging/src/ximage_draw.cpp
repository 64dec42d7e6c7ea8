// Drawing the image object onto Qt paint devices: at natural size with transparency and
// alpha blended over what is already there (screen), and stretched as a plain copy
// without smoothing (printing).
#include <QImage>
#include <QPainter>
#include <QRect>

#include "ximage.h"

namespace {

// The image as a QImage. `withTransparency`: transparent index, transparent colour, alpha
// channel and alpha palette become the QImage's alpha; otherwise every pixel is opaque.
QImage ToQImage(const CxImage &image, bool withTransparency) {
    const auto width = static_cast<int>(image.GetWidth());
    const auto height = static_cast<int>(image.GetHeight());
    const bool transparent = withTransparency && image.IsTransparent();
    QImage out(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const RGBQUAD trans = image.GetTransColor();
    const int transIndex = image.GetBpp() <= 8 ? image.GetTransIndex() : -1;
    const bool transColour = image.IsTransColorEnabled() && image.GetBpp() == 24;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uint8_t *alphaRow = image.AlphaGetRow(static_cast<uint32_t>(y));
        const uint8_t *row = image.GetRow(static_cast<uint32_t>(y));
        for (int x = 0; x < width; ++x) {
            RGBQUAD c;
            int alpha = 255;
            if (image.GetBpp() == 24) {
                const uint8_t *p = row + 3 * x;
                c = RGBQUAD{p[0], p[1], p[2], 0};
                if (transparent && transColour && c.rgbBlue == trans.rgbBlue &&
                    c.rgbGreen == trans.rgbGreen && c.rgbRed == trans.rgbRed)
                    alpha = 0;
            } else {
                uint8_t index =
                    image.GetPixelIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                c = image.GetPaletteColor(index);
                if (transparent && index == transIndex)
                    alpha = 0;
                else if (transparent && image.AlphaPaletteIsEnabled())
                    alpha = c.rgbReserved;
            }
            if (transparent && alphaRow != nullptr)
                alpha = alpha * alphaRow[x] / 255;
            line[x] = qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, transparent ? alpha : 255);
        }
    }
    return out;
}

} // namespace

bool CxImage::Draw(QPainter *painter, int32_t x, int32_t y, int32_t cx, int32_t cy) const {
    if (painter == nullptr || pixels_ == nullptr)
        return false;
    QImage picture = ToQImage(*this, true);
    if (picture.isNull())
        return false;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (cx < 0 || cy < 0)
        painter->drawImage(QPoint(x, y), picture);
    else
        painter->drawImage(QRect(x, y, cx, cy), picture);
    painter->restore();
    return true;
}

bool CxImage::Stretch(QPainter *painter, const QRect &target) const {
    if (painter == nullptr || pixels_ == nullptr)
        return false;
    QImage picture = ToQImage(*this, false);
    if (picture.isNull())
        return false;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(target, picture);
    painter->restore();
    return true;
}
