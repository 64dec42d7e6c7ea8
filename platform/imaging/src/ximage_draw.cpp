// Drawing the image object onto Qt paint devices: at natural size with transparency and
// alpha blended over what is already there (screen), and stretched as a plain copy
// without smoothing (printing). Opaque 1-, 8- and 24-bit images are handed to Qt as views
// of their own rows, so painting a large page copies nothing; only 4-bit images (which Qt
// has no format for) and images with transparency are converted.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QVector>

#include "ximage.h"

namespace {

// The colour table as Qt wants it; `withAlpha` turns the transparent index and, when the
// alpha palette is on, the fourth bytes into the entries' alpha. A table whose fourth
// bytes are all 0 carries no alpha, as AlphaStrip also holds: such a picture must not
// vanish from the screen while it prints in full.
QVector<QRgb> ColourTable(const CxImage &image, bool withAlpha) {
    const uint32_t colours = image.GetNumColors();
    bool paletteAlpha = false;
    for (uint32_t i = 0; i < colours && withAlpha && image.AlphaPaletteIsEnabled(); ++i)
        paletteAlpha = paletteAlpha || image.GetPaletteColor(i).rgbReserved != 0;
    QVector<QRgb> table(static_cast<int>(colours));
    for (uint32_t i = 0; i < colours; ++i) {
        const RGBQUAD c = image.GetPaletteColor(i);
        int alpha = 255;
        if (withAlpha && image.GetTransIndex() >= 0 &&
            i == static_cast<uint32_t>(image.GetTransIndex()))
            alpha = 0;
        else if (paletteAlpha)
            alpha = c.rgbReserved;
        table[static_cast<int>(i)] = qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, alpha);
    }
    return table;
}

// An opaque picture: a view of the rows where Qt has a matching format.
QImage OpaqueImage(const CxImage &image) {
    const auto width = static_cast<int>(image.GetWidth());
    const auto height = static_cast<int>(image.GetHeight());
    const auto stride = static_cast<qsizetype>(image.GetEffWidth());
    const uint8_t *pixels = image.GetRow(0);
    switch (image.GetBpp()) {
    case 1: {
        QImage view(pixels, width, height, stride, QImage::Format_Mono);
        view.setColorTable(ColourTable(image, false));
        return view;
    }
    case 8: {
        QImage view(pixels, width, height, stride, QImage::Format_Indexed8);
        view.setColorTable(ColourTable(image, false));
        return view;
    }
    case 24:
        return QImage(pixels, width, height, stride, QImage::Format_BGR888);
    default:
        break;
    }
    // 4 bits: widen the indices to bytes.
    QImage wide(width, height, QImage::Format_Indexed8);
    if (wide.isNull())
        return wide;
    wide.setColorTable(ColourTable(image, false));
    for (int y = 0; y < height; ++y) {
        uchar *out = wide.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = image.GetPixelIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    }
    return wide;
}

// A 1-bit picture for printing. A PDF keeps a 1-bit image at one bit per pixel only when
// its table is black then white; the same picture with the table the other way round (as
// the library gives its pages, white at 0) goes in as a colour JPEG many times the size.
// Such a page is handed over with its bits inverted and the table put in that order.
QImage BlackOnWhite(const CxImage &image) {
    const QImage stored = OpaqueImage(image);
    const QVector<QRgb> table = stored.colorTable();
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    if (stored.isNull() || table.size() != 2 || table[0] != white || table[1] != black)
        return stored;
    QImage inverted = stored.copy();
    if (inverted.isNull())
        return stored;
    inverted.invertPixels();
    inverted.setColorTable({black, white});
    return inverted;
}

// A picture whose alpha carries every kind of transparency the image has: transparent
// index, transparent colour (24 bits), alpha palette and alpha channel.
QImage TransparentImage(const CxImage &image) {
    const auto width = static_cast<int>(image.GetWidth());
    const auto height = static_cast<int>(image.GetHeight());
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const QVector<QRgb> table = ColourTable(image, true);
    const RGBQUAD trans = image.GetTransColor();
    const bool transColour = image.IsTransColorEnabled();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uint8_t *row = image.GetRow(static_cast<uint32_t>(y));
        const uint8_t *alphaRow = image.AlphaGetRow(static_cast<uint32_t>(y));
        for (int x = 0; x < width; ++x) {
            QRgb colour;
            if (image.GetBpp() == 24) {
                const uint8_t *p = row + 3 * static_cast<size_t>(x);
                const bool hidden = transColour && p[0] == trans.rgbBlue &&
                                    p[1] == trans.rgbGreen && p[2] == trans.rgbRed;
                colour = qRgba(p[2], p[1], p[0], hidden ? 0 : 255);
            } else {
                colour =
                    table[image.GetPixelIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(y))];
            }
            if (alphaRow != nullptr) {
                const unsigned alpha = (qAlpha(colour) * alphaRow[x] + 127u) / 255u;
                colour =
                    qRgba(qRed(colour), qGreen(colour), qBlue(colour), static_cast<int>(alpha));
            }
            line[x] = colour;
        }
    }
    return out;
}

} // namespace

bool CxImage::Draw(QPainter *painter, int32_t x, int32_t y, int32_t cx, int32_t cy) const {
    if (painter == nullptr || pixels_ == nullptr)
        return false;
    const QImage picture = IsTransparent() ? TransparentImage(*this) : OpaqueImage(*this);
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
    const QImage picture = GetBpp() == 1 ? BlackOnWhite(*this) : OpaqueImage(*this);
    if (picture.isNull())
        return false;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A 1-bit page is text and lines: a PDF takes it as it is rather than as a JPEG.
    painter->setRenderHint(QPainter::LosslessImageRendering, GetBpp() == 1);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(target, picture);
    painter->restore();
    return true;
}
