// Bare CCITT fax data (T.4, T.6) with no TIFF around it, as a PDF keeps it in an image
// stream under /CCITTFaxDecode: a 1-bit page encoded as one Group 4 strip, and such a
// strip decoded. libtiff does the coding.
#ifndef TRIMORA_IMAGING_CCITT_STRIP_H
#define TRIMORA_IMAGING_CCITT_STRIP_H

#include <cstdint>
#include <string>
#include <vector>

#include "ximage.h"

namespace imaging {

// Encodes `image` (1 bit per pixel) with black pixels as the code's black runs, which is
// what a /CCITTFaxDecode filter without /BlackIs1 decodes to 0 = black. Which palette entry
// is black is read from the palette. False with a message when the image is not 1 bit or
// libtiff fails.
bool EncodeGroup4Strip(const CxImage &image, std::vector<uint8_t> &out, std::string &error);

struct CcittLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int k = 0;                // < 0 Group 4, 0 Group 3 one-dimensional, > 0 Group 3 two-dimensional
    bool byteAligned = false; // each row starts on a byte boundary
    bool endOfLine = false;   // rows are preceded by EOL codes
};

// Decodes `size` bytes of fax data into packed rows of (width + 7) / 8 bytes, top row
// first, 1 = a black run of the code. The caller checks width × height against its pixel
// limit first. False with libtiff's reason when the data is not valid fax data, or when it
// does not give every row whole (data cut short, a bad code, a row of the wrong length).
bool DecodeCcittStrip(const uint8_t *data, size_t size, const CcittLayout &layout,
                      std::vector<uint8_t> &rows, std::string &error);

} // namespace imaging

#endif
