// The printed page: the document's image at its physical size (pixels divided by the
// image's own resolution), 100 printer pixels in from the printable area's top-left
// corner, opaque: transparent palette pixels white and alpha flattened against white.
#ifndef TRIMORA_VIEWER_PRINTED_PAGE_H
#define TRIMORA_VIEWER_PRINTED_PAGE_H

#include <cstdint>

#include <QRect>

class CxImage;
class QPainter;

// Where the image's top-left corner lands, in printer pixels.
inline constexpr int kPrintedPageInset = 100;

// The image's extent in printer pixels: (pixels × printer dpi) / image dpi, product first,
// quotient truncated, in unsigned 32-bit arithmetic. A product too large for 32 bits (a
// page of a million pixels on a very fine printer) is worked out in 64 bits instead of
// wrapping round to a wrong size, and held to what a rectangle can express.
uint32_t PrintedExtent(uint32_t pixels, uint32_t printerDpi, uint32_t imageDpi);

// The rectangle the image is stretched into, from (100, 100).
QRect PrintedImageRect(const CxImage &image, int printerDpiX, int printerDpiY);

// Draws the page: nothing for a null image; otherwise a temporary copy whose transparent
// palette entry and transparent colour are white, its alpha flattened against white,
// stretched without smoothing into PrintedImageRect. The printer resolution is that of
// the painter's device. The image itself is not changed.
void DrawPrintedPage(QPainter &painter, const CxImage *image);
// The same for a device whose resolution is given.
void DrawPrintedPage(QPainter &painter, const CxImage *image, int printerDpiX, int printerDpiY);

#endif
