// A page handed to the Python module, read into the imaging layer's image object: a numpy
// array (H×W uint8 grey, H×W×3 uint8 RGB, H×W×4 uint8 RGBA, H×W bool for 1 bit, True for
// white as Pillow gives it) or a Pillow image of any mode. Everything about the array is
// checked before a byte of it is read: its type, its dimensions, its size against the
// imaging layer's caps and its layout.
#ifndef TRIMORA_BINDINGS_PYTHON_PAGE_INPUT_H
#define TRIMORA_BINDINGS_PYTHON_PAGE_INPUT_H

#include <optional>
#include <utility>

#include <pybind11/pybind11.h>

#include "ximage.h"

namespace bindings {

// The resolution a Pillow image states (its info["dpi"]), when it states one.
using StatedDpi = std::optional<std::pair<double, double>>;

// Fills `page` from `object`. Raises TypeError for an object that is neither an array nor a
// Pillow image, ValueError for an array of another type, dimension or layout, MemoryError
// for one over the size caps or when memory runs out. Needs the GIL.
void ReadPage(pybind11::handle object, CxImage &page, StatedDpi &statedDpi);

// Raises MemoryError with `text`. Needs the GIL.
[[noreturn]] void RaiseMemoryError(const std::string &text);

} // namespace bindings

#endif
