// The colour-depth reduction command's work, apart from its window: a complete copy of
// the image reduced to black and white by nearest colour.
#ifndef TRIMORA_VIEWER_MONO_IMAGE_H
#define TRIMORA_VIEWER_MONO_IMAGE_H

#include <memory>

#include "ximage.h"

// Title of the result document.
inline constexpr const char *kMonoImageTitle = "Mono Image";

// Copy(source, true, true, true), then DecreaseBpp(1, false, NULL, 0). The copy is given
// back whatever the reduction reports (with too little memory it keeps the source's
// depth, or holds no pixels when even the copy failed). `source` is only read.
std::unique_ptr<CxImage> MakeMonoImage(const CxImage &source);

#endif
