// trimora.clean() and the CleanedPage it gives: the page steps of `trimora clean` on one
// page held in memory, with the GIL released while they run.
#ifndef TRIMORA_BINDINGS_PYTHON_CLEAN_BINDING_H
#define TRIMORA_BINDINGS_PYTHON_CLEAN_BINDING_H

#include <pybind11/pybind11.h>

namespace bindings {

void DefineClean(pybind11::module_ &module);

} // namespace bindings

#endif
