// Black and white for document pages. Colour and grey scans are reduced to 1 bit by one
// of three rules:
//  - adaptive (the default): the paper's own brightness is estimated tile by tile and
//    divided out (Leptonica's background normalisation), then one level splits ink from
//    paper. Yellowed paper, uneven light and a shadowed gutter come out white, while large
//    dark areas (the bands around a page, a black surround) stay solid and dark, so that
//    the border steps still see them as bands;
//  - nearest: the viewer's "Decrease Color Depth", white exactly when R + G + B >= 383;
//  - a fixed level N: white when the grey level (77 R + 150 G + 29 B) / 256 is at least N.
// A page that is already 1 bit is never re-thresholded.
#ifndef TRIMORA_CLEANING_BINARISE_H
#define TRIMORA_CLEANING_BINARISE_H

#include <string>

#include "ximage.h"

namespace cleaning {

enum class ThresholdRule { Adaptive, Nearest, Fixed };

struct ThresholdSettings {
    ThresholdRule rule = ThresholdRule::Adaptive;
    int level = 128; // for ThresholdRule::Fixed, 1 to 255
};

// Parses the value of --threshold: "adaptive", "nearest" or a level from 1 to 255.
bool ParseThreshold(const std::string &text, ThresholdSettings &settings, std::string &error);

// Reduces `page` to 1 bit in place (resolution kept). Gives false with a message when
// memory runs out.
bool ReduceToOneBit(CxImage &page, const ThresholdSettings &settings, std::string &error);

} // namespace cleaning

#endif
