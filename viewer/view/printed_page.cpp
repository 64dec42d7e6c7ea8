// Drawing the printed page; see printed_page.h.
#include "printed_page.h"

#include <limits>

#include <QPaintDevice>
#include <QPainter>

#include "ximage.h"

namespace {

const RGBQUAD kWhite = MakeRGBQuad(255, 255, 255, 0);

// Extents beyond this would push the rectangle's far edge past what an int can hold.
constexpr uint64_t kLargestExtent =
    static_cast<uint64_t>(std::numeric_limits<int>::max() - kPrintedPageInset);

// Printer resolutions are positive; anything else is treated as 1 so that a broken
// device gives a tiny picture instead of an absurd one.
uint32_t Positive(int value) {
    return value > 0 ? static_cast<uint32_t>(value) : 1u;
}

} // namespace

uint32_t PrintedExtent(uint32_t pixels, uint32_t printerDpi, uint32_t imageDpi) {
    if (imageDpi == 0) // the imaging layer stores no resolution below 1
        imageDpi = 1;
    const uint64_t product = static_cast<uint64_t>(pixels) * printerDpi;
    uint64_t extent = product <= std::numeric_limits<uint32_t>::max()
                          ? static_cast<uint32_t>(product) / imageDpi
                          : product / imageDpi;
    if (extent > kLargestExtent)
        extent = kLargestExtent;
    return static_cast<uint32_t>(extent);
}

QRect PrintedImageRect(const CxImage &image, int printerDpiX, int printerDpiY) {
    const uint32_t w =
        PrintedExtent(image.GetWidth(), Positive(printerDpiX), Positive(image.GetXDPI()));
    const uint32_t h =
        PrintedExtent(image.GetHeight(), Positive(printerDpiY), Positive(image.GetYDPI()));
    return QRect(kPrintedPageInset, kPrintedPageInset, static_cast<int>(w), static_cast<int>(h));
}

void DrawPrintedPage(QPainter &painter, const CxImage *image) {
    const QPaintDevice *device = painter.device();
    if (device == nullptr)
        return;
    DrawPrintedPage(painter, image, device->logicalDpiX(), device->logicalDpiY());
}

void DrawPrintedPage(QPainter &painter, const CxImage *image, int printerDpiX, int printerDpiY) {
    if (image == nullptr)
        return;
    const QRect target = PrintedImageRect(*image, printerDpiX, printerDpiY);
    // The document's image keeps its palette, transparency and alpha: the page is drawn
    // from a copy that lives only for this page.
    CxImage copy(CXIMAGE_FORMAT_UNKNOWN);
    copy.Copy(*image, true, true, true);
    if (copy.GetTransIndex() >= 0)
        copy.SetPaletteColor(static_cast<uint32_t>(copy.GetTransIndex()), kWhite);
    copy.SetTransColor(kWhite);
    copy.AlphaStrip();
    copy.Stretch(&painter, target);
}
