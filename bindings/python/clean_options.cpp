// The keyword options of trimora.clean(); see clean_options.h.
#include "clean_options.h"

#include <cmath>
#include <string>

namespace py = pybind11;

namespace bindings {

namespace {

bool IsWholeNumber(py::handle value) {
    return py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value);
}

std::string Repr(py::handle value) {
    return py::repr(value).cast<std::string>();
}

double PositiveDpi(py::handle value) {
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
        throw py::type_error("dpi needs a number, an (x, y) pair of numbers or None, not " +
                             Repr(value));
    const double dpi = value.cast<double>();
    if (!std::isfinite(dpi) || dpi < 1)
        throw py::value_error("dpi needs a resolution of 1 or more, not " + Repr(value));
    return dpi;
}

} // namespace

CleanOptions ParseCleanOptions(py::handle threshold, py::handle maxBand, bool peelOnly,
                               bool keepColour, const std::string &fill, py::handle dpi) {
    CleanOptions options;
    std::string error;
    if (IsWholeNumber(threshold) || py::isinstance<py::str>(threshold)) {
        if (!cleaning::ParseThreshold(py::str(threshold).cast<std::string>(),
                                      options.settings.threshold, error))
            throw py::value_error(error.rfind("--", 0) == 0 ? error.substr(2) : error);
    } else {
        throw py::type_error("threshold needs adaptive, nearest or a grey level from 1 to 255, "
                             "not " +
                             Repr(threshold));
    }
    if (!IsWholeNumber(maxBand) || maxBand.cast<py::int_>() < py::int_(1) ||
        maxBand.cast<py::int_>() > py::int_(50)) {
        const std::string text =
            "max_band needs a whole percentage from 1 to 50, not " + Repr(maxBand);
        if (IsWholeNumber(maxBand))
            throw py::value_error(text);
        throw py::type_error(text);
    }
    options.settings.maxBandPercent = maxBand.cast<unsigned>();
    options.settings.peelOnly = peelOnly;
    options.keepColour = keepColour;
    if (fill == "paper")
        options.settings.fill = cleaning::RemovedFill::Paper;
    else if (fill == "white")
        options.settings.fill = cleaning::RemovedFill::White;
    else
        throw py::value_error("fill needs paper or white, not '" + fill + "'");
    if (py::isinstance<py::tuple>(dpi) || py::isinstance<py::list>(dpi)) {
        py::sequence pair = py::reinterpret_borrow<py::sequence>(dpi);
        if (pair.size() != 2)
            throw py::value_error("dpi needs a number or an (x, y) pair, not " + Repr(dpi));
        options.dpi = std::make_pair(PositiveDpi(pair[0]), PositiveDpi(pair[1]));
    } else if (!dpi.is_none()) {
        const double value = PositiveDpi(dpi);
        options.dpi = std::make_pair(value, value);
    }
    return options;
}

} // namespace bindings
