// Turns an image XObject into a CCITT Group 4 image of a cleaned 1-bit page: the stream's
// bytes, filter and parameters and the dictionary keys that describe its samples.
#ifndef TRIMORA_PDF_GROUP4_IMAGE_H
#define TRIMORA_PDF_GROUP4_IMAGE_H

#include <cstdint>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf {

// `group4` holds a Group 4 strip of width × height (black coded as black, /BlackIs1 false).
// A stencil mask stays a mask (its black is what it paints); any other image becomes
// DeviceGray. Other keys (/SMask, /Interpolate, /Intent, metadata) are kept.
void StoreGroup4(QPDFObjectHandle image, const std::vector<uint8_t> &group4, uint32_t width,
                 uint32_t height);

} // namespace pdf

#endif
