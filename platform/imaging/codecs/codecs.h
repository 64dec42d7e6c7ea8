// The decoders behind CxImage::Load, one per format family, each in its own file.
//
// Contract shared by every decoder:
//  - `data` and `size` are the whole file, untrusted: every offset and length is checked
//    against `size` before it is read, and nothing is read past the end.
//  - Dimensions are checked through CxImage::Create (pixel cap, zero sizes) before any
//    pixels are allocated; pixels are decoded straight into the image's rows.
//  - On success the image holds the picture (depth 1, 4, 8 or 24, colour table, alpha,
//    transparency, resolution in dots per inch) and the decoder returns true.
//  - On failure the decoder leaves its own text with image.SetLastError() (the texts are
//    part of the user interface: keep them as given) and returns false; the caller clears
//    whatever pixels remain. No decoder prints, aborts, exits or throws.
//  - `frame` selects the page or frame of formats that have several (0 = the first);
//    others ignore it. A decoder that can count pages or frames stores the count with
//    image.SetNumFrames().
#ifndef TRIMORA_IMAGING_CODECS_H
#define TRIMORA_IMAGING_CODECS_H

#include <cstddef>
#include <cstdint>

#include "ximage.h"

namespace imaging {

using DecodeFunction = bool (*)(CxImage &image, const uint8_t *data, size_t size,
                                uint32_t frame);

// A file that does not begin with the 14-byte file header is read as a bare info header.
bool DecodeBmp(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeGif(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeJpeg(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodePng(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeIco(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeTiff(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeTga(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodePcx(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeWbmp(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
bool DecodeMetafile(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);
// JP2, JPEG 2000 code stream, PGX, PNM and Sun raster, told apart by content.
bool DecodeJasperFamily(CxImage &image, const uint8_t *data, size_t size, uint32_t frame);

// The decoder for a type code from 1 to 15; null for any other code.
DecodeFunction DecoderForType(uint32_t imageType);

// Content detection order: each entry is tried from the start of the data.
struct DetectionEntry {
    uint32_t imageType;
    DecodeFunction decode;
};
inline constexpr DetectionEntry kDetectionOrder[] = {
    {CXIMAGE_FORMAT_BMP, DecodeBmp},   {CXIMAGE_FORMAT_JPG, DecodeJpeg},
    {CXIMAGE_FORMAT_ICO, DecodeIco},   {CXIMAGE_FORMAT_GIF, DecodeGif},
    {CXIMAGE_FORMAT_PNG, DecodePng},   {CXIMAGE_FORMAT_TIF, DecodeTiff},
    {CXIMAGE_FORMAT_TGA, DecodeTga},   {CXIMAGE_FORMAT_PCX, DecodePcx},
    {CXIMAGE_FORMAT_WBMP, DecodeWbmp}, {CXIMAGE_FORMAT_WMF, DecodeMetafile},
    {CXIMAGE_FORMAT_JP2, DecodeJasperFamily},
};

} // namespace imaging

#endif
