// The picture of what was removed from a page (the batch tool's `--show-removed`, and at
// full size the viewer's Show Removed): a small colour picture, at most kRemovedPictureWidth pixels
// wide, in which the kept page is grey and black and every removed dark pixel shows red, so that a
// person can judge a whole batch at a glance; the sheet the steps found and its content's box are
// drawn over it.
#ifndef TRIMORA_CLEANING_REMOVED_PICTURE_H
#define TRIMORA_CLEANING_REMOVED_PICTURE_H

#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

#include "page_pipeline.h"
#include "ximage.h"

namespace cleaning {

inline constexpr uint32_t kRemovedPictureWidth = 600;

// Draws the picture from the page before the border steps and the page after them (both
// 1-bit, 1 for dark). Every block of the page becomes one pixel, its grey the share of
// kept dark pixels, turned red as far as the block lost dark pixels.
bool DrawRemovedPicture(PIX *before, PIX *after, CxImage &picture);

// The same picture at the page's full size, pixel for pixel (the viewer's Show Removed, to
// be looked at closely): an 8-bit palette image in which white is paper, black a kept dark
// pixel and red a removed one. False when memory runs out.
bool DrawFullSizeRemovedPicture(PIX *before, PIX *after, CxImage &picture);

// Draws on such a picture of a page `pageWidth` pixels wide the outline of the page's sheet
// in blue and the box of its content in green (page pixels). False when the picture is not
// one DrawRemovedPicture made.
bool DrawSheetAndContent(const std::vector<OutlinePoint> &outline, const PageBox &content,
                         uint32_t pageWidth, CxImage &picture);

} // namespace cleaning

#endif
