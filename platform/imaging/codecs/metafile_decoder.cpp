// The Windows metafile decoder (type code 10): placeable and plain WMF and enhanced
// metafiles (EMF), drawn with QPainter onto a white 24-bit picture at 96 dpi.
//
// The file is checked whole before anything is allocated: headers, then every record's
// size against the bytes present ("corrupted WMF"), and whether anything is drawn at all
// ("empty WMF"). The picture's size comes from the placeable header's box, the window
// extent of a plain WMF, or the EMF frame, and is capped so that a header cannot ask for a
// huge bitmap.
#include <algorithm>
#include <cmath>

#include <QImage>

#include "codecs.h"
#include "emf_format.h"
#include "metafile_canvas.h"
#include "metafile_status.h"
#include "wmf_format.h"

namespace imaging {

namespace {

using namespace metafile;

// Longest side of a rendered metafile; larger pictures are scaled down to it.
constexpr double kMaxSide = 4096;

QSize FitPicture(QSizeF pixels) {
    double w = pixels.width(), h = pixels.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return QSize();
    const double scale = std::min({1.0, kMaxSide / w, kMaxSide / h});
    w = std::clamp(std::round(w * scale), 1.0, kMaxSide);
    h = std::clamp(std::round(h * scale), 1.0, kMaxSide);
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

bool Fail(CxImage &image, const char *text) {
    image.SetLastError(text);
    return false;
}

// Copies the rendered picture into the image's 24-bit rows (blue, green, red).
void CopyPixels(const QImage &picture, CxImage &image) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        uint8_t *dst = image.GetRow(static_cast<uint32_t>(y));
        for (int x = 0; x < picture.width(); ++x) {
            dst[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
    }
}

} // namespace

bool DecodeMetafile(CxImage &image, const uint8_t *data, size_t size, uint32_t) {
    const ByteView file(data, size);
    const bool enhanced = LooksLikeEmf(file);
    if (!enhanced && !LooksLikeWmf(file))
        return Fail(image, kCorruptedText);

    WmfPlan wmf;
    EmfPlan emf;
    const ScanStatus status = enhanced ? ScanEmf(file, emf) : ScanWmf(file, wmf);
    if (status == ScanStatus::Corrupted)
        return Fail(image, kCorruptedText);
    if (status == ScanStatus::Empty)
        return Fail(image, kEmptyText);
    const QSize picture = FitPicture(enhanced ? emf.pixels : wmf.pixels);
    if (picture.isEmpty())
        return Fail(image, kEmptyText);

    const auto width = static_cast<uint32_t>(picture.width());
    const auto height = static_cast<uint32_t>(picture.height());
    if (image.Create(width, height, 24, CXIMAGE_FORMAT_WMF) == nullptr)
        return false; // Create has left its own text
    QImage target(picture, QImage::Format_RGB32);
    if (target.isNull()) {
        image.Clear();
        return Fail(image, kCreateNoMemoryText);
    }
    target.fill(Qt::white);
    {
        Canvas canvas(target, !enhanced);
        if (enhanced) {
            const QRectF &frame = emf.picture;
            canvas.SetReferenceDevice(
                emf.pixelsPerMmX, emf.pixelsPerMmY,
                QTransform::fromTranslate(-frame.left(), -frame.top()) *
                    QTransform::fromScale(width / frame.width(), height / frame.height()));
            PlayEmf(file, emf, canvas);
        } else {
            PlayWmf(file, wmf, canvas);
        }
    }
    CopyPixels(target, image);
    image.SetNumFrames(1);
    return true;
}

} // namespace imaging
