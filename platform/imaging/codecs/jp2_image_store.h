// Moves a decoded OpenJPEG image into a CxImage.
#ifndef TRIMORA_JP2_IMAGE_STORE_H
#define TRIMORA_JP2_IMAGE_STORE_H

#include <cstdint>

#include <openjpeg.h>

#include "ximage.h"

namespace imaging::jasper {

// 1 component → 8-bit grey; 2 → grey and alpha; 3 → 24 bits (sYCC turned into RGB);
// 4 → 24 bits and alpha, or, for CMYK, 24 bits. Leaves a text and returns false when
// the image has no or more than four components or a component is unusable.
bool StoreDecodedImage(const opj_image_t &decoded, CxImage &image, uint32_t imageType);

} // namespace imaging::jasper

#endif
