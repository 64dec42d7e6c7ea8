// Turning an image XObject's bytes into a CxImage: DCT and JPX through the imaging layer's
// JPEG and JPEG 2000 decoders, CCITT through libtiff, JBIG2 through jbig2dec, and samples
// (Flate, LZW, RunLength or none, already undone by qpdf) by their colour space, bits per
// component and /Decode array.
#ifndef TRIMORA_PDF_IMAGE_DECODING_H
#define TRIMORA_PDF_IMAGE_DECODING_H

#include <string>

#include "image_description.h"
#include "ximage.h"

namespace pdf {

// Decodes into `image` (whose pixel limit the codecs obey) as it looks on the page: 1 bit
// for 1-bit grey images and masks, 8-bit grey or palette, otherwise 24-bit RGB. False with
// the reason.
bool DecodeImage(const ImageDescription &description, CxImage &image, std::string &error);

} // namespace pdf

#endif
