// Colour kept: the page as scanned (colour, grey or 1 bit), with only what the border
// steps removed painted over in the paper's own colour around it (or in white, when asked).
// The steps decide on the 1-bit page; the region to paint is what they removed, grown a
// little so that the grey, blurred edge a band leaves around itself in a real scan goes
// too, but never onto the ink they kept. A PDF writer can draw the same region as a
// stencil over the untouched scan.
#ifndef TRIMORA_CLEANING_COLOUR_KEPT_H
#define TRIMORA_CLEANING_COLOUR_KEPT_H

#include <string>

#include "page_pipeline.h"
#include "pix_bridge.h"
#include "ximage.h"

namespace cleaning {

// How far the region reaches beyond the removed dark pixels, in pixels, at a resolution
// (dots per inch; 0 or less when the page states none): a hundredth of an inch, which
// covers a scanner's blur at a band's edge.
int RegionGrowth(int dpi);

// The region to paint, as a 1-bit PIX (1 = paint) from the 1-bit pages before and after
// the border steps (1 = dark, as DarkPixelsOf gives them): every removed dark pixel, plus
// small gaps between removed pixels and a margin of `growth` pixels around them (but not
// around specks beside the kept ink), less the kept dark pixels and the pixel around each
// of them. Null when memory runs out.
PixPtr RemovedRegionPix(PIX *before, PIX *after, int growth);

// The same region as a 1-bit image of the page's size: colour 1 black = paint, colour 0
// white = keep, with `before`'s resolution. `before` and `after` are the 1-bit page before
// and after the steps (RunPagePipeline's reduced `page` and its `result`). False when they
// are not 1 bit, differ in size, or memory runs out.
bool RemovedRegion(const CxImage &before, const CxImage &after, CxImage &mask);

// Paints the pixels of `region` (1 = paint) white on `page`, whose other pixels are left
// exactly as they are: white in colour, grey level 255 on a grey page, the lighter colour
// on a 1-bit page. A palette page without white becomes 24-bit. False when memory runs out
// or the sizes differ.
bool PaintRegionWhite(CxImage &page, PIX *region);

// Paints the pixels of `region` (1 = paint) on `page` in the colour of the paper around
// them, measured on the pixels outside the region (PaperColours); a small piece of the
// region that lies within kept page and in a shade darker than the paper (a shadow's grain
// that was removed while the shadow stays) takes instead the colour of the kept pixels
// around it, so that it leaves no light blotch. Every other pixel is left exactly as it
// is. A grey page stays grey (the palette's nearest grey); a 1-bit page takes its lighter
// colour; any other palette page becomes 24-bit. A page without a pixel of paper outside
// the region is painted white. False when memory runs out or the sizes differ.
bool PaintRegionPaper(CxImage &page, PIX *region);

// The mean colour of `page` under the set (black) pixels of the 1-bit `region` of its size:
// the one colour a PDF stencil paints the region in. White when the region is empty or the
// sizes differ.
RGBQUAD MeanColourUnder(const CxImage &page, const CxImage &region);

// Paints what the steps take from `page` as it lies paper white on it, its other pixels
// left in their own colours: bands that run along the image's frame (a scanner's lid, a
// dark bar at its side), which would be carried askew and off the edge if the page were
// straightened first. `cleared` gets the dark pixels taken. False with a message on
// failure.
bool ClearFrameBands(CxImage &page, const PipelineSettings &settings, uint64_t &cleared,
                     std::string &error);

// RunPagePipeline, with `kept` the prepared page in its own colour or grey (1 bit stays
// 1 bit) and the removed region painted as `settings.fill` says, instead of the 1-bit
// result. `page` is
// reduced to 1 bit in place, as by RunPagePipeline. A non-null `region` gets the mask
// that was painted (see RemovedRegion).
bool RunColourKeptPipeline(CxImage &page, const PipelineSettings &settings, int dpiOverride,
                           CxImage *removedPicture, CxImage &kept, CxImage *region,
                           PageStatistics &statistics, PageFindings &findings, std::string &error);

} // namespace cleaning

#endif
