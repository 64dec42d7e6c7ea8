// Pages and masks handed back to Python as numpy arrays: a 1-bit page as H×W bool (True for
// white, as Pillow's mode "1" gives it), a grey page as H×W uint8, a colour page as H×W×3
// uint8 RGB; a mask as H×W bool, True where it is set. Arrays are made with the GIL held and
// filled without it (they are not shared until they are returned).
#ifndef TRIMORA_BINDINGS_PYTHON_PAGE_OUTPUT_H
#define TRIMORA_BINDINGS_PYTHON_PAGE_OUTPUT_H

#include <leptonica/allheaders.h>
#include <pybind11/numpy.h>

#include "ximage.h"

namespace bindings {

enum class PageKind { OneBit, Grey, Colour };

// How `page` is handed back: by its depth and whether its colour table is all grey.
PageKind KindOf(const CxImage &page);

// An empty array of the page's shape. Needs the GIL.
pybind11::array NewPageArray(const CxImage &page, PageKind kind);
// Writes the page's pixels into `data`, the buffer of NewPageArray(page, kind).
void FillPageArray(const CxImage &page, PageKind kind, void *data);

// An empty H×W bool array. Needs the GIL.
pybind11::array NewMaskArray(uint32_t width, uint32_t height);
// Writes the set pixels of a 1-bit PIX of that size into `data` as True.
void FillMaskArray(PIX *mask, void *data);

} // namespace bindings

#endif
