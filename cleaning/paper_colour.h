// The paper's own colour across a page, for painting what the border steps removed in it
// rather than in white: on yellowed or tinted paper a white patch is the lightest thing on
// the page, and an OCR program's global threshold then takes the paper itself for ink.
// It is measured as the black and white measures the paper's brightness: tile by tile, from
// the pixels light enough to be paper, with tiles that hold none (inside a band) taking the
// colour of their neighbours. Pixels that the steps removed are never taken for paper, so
// the paper's colour reaches into a band from the kept page beside it.
#ifndef TRIMORA_CLEANING_PAPER_COLOUR_H
#define TRIMORA_CLEANING_PAPER_COLOUR_H

#include <cstdint>
#include <vector>

#include "pix_bridge.h"
#include "ximage.h"

namespace cleaning {

class PaperColours {
  public:
    // Tiles of this many pixels each way: about 1.4 mm at 300 dpi, as the black and white's
    // paper map, so the colour follows a shadow or a stain across the page.
    static constexpr int kTile = 16;

    // Measures the paper of `page` (4-, 8- or 24-bit; a 1-bit page's paper is its light
    // colour and needs no map), leaving out the pixels set in `removed` (a 1-bit PIX of the
    // page's size, or null). False when no tile holds paper or memory runs out.
    bool Measure(const CxImage &page, PIX *removed);

    // The paper's colour at a pixel, blended between the centres of the tiles around it so
    // that no tile's edge shows.
    RGBQUAD At(uint32_t x, uint32_t y) const;

  private:
    int across_ = 0, down_ = 0;
    std::vector<uint8_t> red_, green_, blue_; // per tile, row by row
};

} // namespace cleaning

#endif
