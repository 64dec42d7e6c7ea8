// A few lines of text written into the top-left corner of the picture of what was
// removed (dark blue on white, Leptonica's bitmap font), so that a person looking through
// a batch's pictures sees how each page was turned without opening the report.
#ifndef TRIMORA_CLEANING_PICTURE_CAPTION_H
#define TRIMORA_CLEANING_PICTURE_CAPTION_H

#include <string>
#include <vector>

#include "ximage.h"

namespace cleaning {

// Writes `lines` (ASCII) into the 24-bit `picture`; what does not fit is cut off. False
// when memory runs out or the picture is not 24-bit.
bool CaptionPicture(CxImage &picture, const std::vector<std::string> &lines);

} // namespace cleaning

#endif
