// The keyword options of trimora.clean(), the batch tool's in Python spelling, checked with
// the tool's limits: threshold ("adaptive", "nearest" or a grey level 1 to 255), max_band
// (1 to 50), peel_only, keep_color, fill ("paper" or "white") and dpi (a number or an (x, y)
// pair, each 1 or more, or None).
#ifndef TRIMORA_BINDINGS_PYTHON_CLEAN_OPTIONS_H
#define TRIMORA_BINDINGS_PYTHON_CLEAN_OPTIONS_H

#include <pybind11/pybind11.h>

#include "page_input.h"
#include "page_pipeline.h"

namespace bindings {

struct CleanOptions {
    cleaning::PipelineSettings settings;
    bool keepColour = false;
    StatedDpi dpi; // none: the page's own, if it states one
};

// Raises ValueError (a value out of range) or TypeError (a value of another type), with
// the tool's wording. Needs the GIL.
CleanOptions ParseCleanOptions(pybind11::handle threshold, pybind11::handle maxBand, bool peelOnly,
                               bool keepColour, const std::string &fill, pybind11::handle dpi);

} // namespace bindings

#endif
