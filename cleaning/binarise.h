// Black and white for document pages. Colour and grey scans are reduced to 1 bit by one
// of three rules:
//  - adaptive (the default), two rules joined:
//    ink is decided locally, pixel by pixel against the mean and the spread of the grey
//    levels around it (Sauvola's rule, its levels worked out on a half-size copy): faint
//    strokes on grey paper stay, dark strokes keep their width, and uneven light, a
//    shadowed gutter or vignetting, which have no edge, come out as paper;
//    large dark regions with a sharp edge (the bands around a page, a black surround, a
//    dark photo) are decided as before: the paper's brightness, estimated tile by tile,
//    is divided out (Leptonica's background normalisation) and one level splits dark from
//    paper, so that they stay solid and the border steps still see them as bands;
//  - nearest: the viewer's "Decrease Color Depth", white exactly when R + G + B >= 383;
//  - a fixed level N: white when the grey level (77 R + 150 G + 29 B) / 256 is at least N.
// A page that is already 1 bit is never re-thresholded.
#ifndef TRIMORA_CLEANING_BINARISE_H
#define TRIMORA_CLEANING_BINARISE_H

#include <string>

#include "pix_bridge.h"
#include "ximage.h"

namespace cleaning {

enum class ThresholdRule { Adaptive, Nearest, Fixed };

struct ThresholdSettings {
    ThresholdRule rule = ThresholdRule::Adaptive;
    int level = 128; // for ThresholdRule::Fixed, 1 to 255
};

// Parses the value of --threshold: "adaptive", "nearest" or a level from 1 to 255.
bool ParseThreshold(const std::string &text, ThresholdSettings &settings, std::string &error);

// What a plain local adaptive binarisation of the scan sees in the page's central part (the
// middle half of its width and of its height): ImageMagick's `-lat` rule, ink where the
// grey level is 13 below the mean of its neighbourhood. The ink guard compares the cleaned
// page with it. `central` is null for a page that came in as 1 bit.
struct InkReference {
    PixPtr central;   // 1 for ink
    int x = 0, y = 0; // where the central part starts on the page
};

struct PageOverview;

// Reduces `page` to 1 bit in place (resolution kept). Gives false with a message when
// memory runs out. A non-null `reference` gets the guard's reference binarisation, a
// non-null `overview` a small grey picture of a colour or grey page (left empty for a page
// that came in as 1 bit), for finding its sheet.
bool ReduceToOneBit(CxImage &page, const ThresholdSettings &settings, std::string &error,
                    InkReference *reference = nullptr, PageOverview *overview = nullptr);

} // namespace cleaning

#endif
