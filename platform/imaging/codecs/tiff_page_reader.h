// Turns the current page of an open TIFF into a CxImage of 1, 4, 8 or 24 bits.
#ifndef TRIMORA_IMAGING_TIFF_PAGE_READER_H
#define TRIMORA_IMAGING_TIFF_PAGE_READER_H

#include <cstdint>

#include <tiffio.h>

#include "ximage.h"

namespace imaging::tiffpage {

// What the decoder needs to know about a page's sample layout.
struct PageLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t extraSamples = 0;   // samples after the colour samples
    uint16_t firstExtraType = 0; // EXTRASAMPLE_* of the first of them
};

// Reads the page into `image` (pixels, colour table, alpha). On failure leaves the text on
// the image and gives false. `maxAllocation` bounds every working buffer.
bool ReadPage(TIFF *tif, CxImage &image, uint64_t maxAllocation);

// The fallback for every layout the direct readers do not take: libtiff's RGBA interface,
// giving 24 bits plus an alpha channel when the page has one.
bool ReadPageAsRgba(TIFF *tif, const PageLayout &layout, CxImage &image, uint64_t maxAllocation);

} // namespace imaging::tiffpage

#endif
