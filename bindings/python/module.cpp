// The Python module `trimora`: the page steps of the batch tool on pages held in memory as
// numpy arrays or Pillow images.
#include <pybind11/pybind11.h>

#include "clean_binding.h"

PYBIND11_MODULE(trimora, module) {
    module.doc() = "Removes the dark bands that scanning leaves around pages: trimora.clean() "
                   "runs the steps of `trimora clean` on a numpy array or a Pillow image.";
    module.attr("__version__") = TRIMORA_VERSION;
    bindings::DefineClean(module);
}
