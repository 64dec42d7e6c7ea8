// trimora.clean(); see clean_binding.h.
#include "clean_binding.h"

#include <chrono>
#include <string>

#include <pybind11/numpy.h>

#include "clean_options.h"
#include "colour_kept.h"
#include "findings_json.h"
#include "page_input.h"
#include "page_output.h"
#include "page_preparation.h"
#include "pix_bridge.h"

namespace py = pybind11;

namespace bindings {

namespace {

struct CleanedPage {
    py::array image;
    py::array removed;
    py::dict report;
};

// What the page steps give, made without the GIL.
struct StepsOutcome {
    bool ok = false;
    std::string error;
    CxImage result;           // the cleaned page: 1 bit, or the page in its own colours
    cleaning::PixPtr removed; // 1 where the page lost something
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    double seconds = 0;
};

void RunSteps(CxImage &page, const CleanOptions &options, StepsOutcome &outcome) {
    const auto started = std::chrono::steady_clock::now();
    const cleaning::PipelineSettings &settings = options.settings;
    if (!cleaning::PreparePage(page, outcome.error))
        return;
    if (options.keepColour) {
        CxImage region;
        if (!cleaning::RunColourKeptPipeline(page, settings, 0, nullptr, outcome.result, &region,
                                             outcome.statistics, outcome.findings, outcome.error))
            return;
        outcome.removed = cleaning::DarkPixelsOf(region);
    } else {
        cleaning::DarkPictures pictures;
        if (!cleaning::RunPagePipeline(page, settings, 0, nullptr, outcome.result,
                                       outcome.statistics, outcome.findings, outcome.error,
                                       &pictures))
            return;
        outcome.removed.reset(pixSubtract(nullptr, pictures.before.get(), pictures.after.get()));
    }
    if (!outcome.removed) {
        outcome.error = "out of memory while marking what was removed";
        return;
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome.ok = true;
}

// The batch tool's report entry for the page, through the same text, as a dict.
py::dict ReportOf(const CxImage &page, const StepsOutcome &outcome) {
    cleaning::CleanedPageEntry entry;
    entry.width = outcome.result.GetWidth();
    entry.height = outcome.result.GetHeight();
    entry.statistics = outcome.statistics;
    entry.seconds = outcome.seconds;
    // In whole dots per inch, as the batch tool reports an image file's.
    if (page.ResolutionIsStated()) {
        entry.xDpi = page.GetXDPI();
        entry.yDpi = page.GetYDPI();
    }
    entry.findings = outcome.findings;
    const std::string json = "{" + cleaning::CleanedPageMembers(entry) + "}";
    return py::module_::import("json").attr("loads")(json);
}

CleanedPage Clean(py::handle image, py::handle threshold, py::handle maxBand, bool peelOnly,
                  bool keepColour, const std::string &fill, py::handle dpi) {
    const CleanOptions options =
        ParseCleanOptions(threshold, maxBand, peelOnly, keepColour, fill, dpi);
    CxImage page;
    StatedDpi stated;
    ReadPage(image, page, stated);
    if (options.dpi)
        stated = options.dpi;
    if (stated)
        page.SetExactResolution(stated->first, stated->second);

    StepsOutcome outcome;
    {
        py::gil_scoped_release released;
        RunSteps(page, options, outcome);
    }
    if (!outcome.ok) {
        if (outcome.error.find("memory") != std::string::npos)
            RaiseMemoryError(outcome.error);
        throw std::runtime_error(outcome.error);
    }

    CleanedPage cleaned;
    const PageKind kind = KindOf(outcome.result);
    cleaned.image = NewPageArray(outcome.result, kind);
    cleaned.removed = NewMaskArray(outcome.result.GetWidth(), outcome.result.GetHeight());
    void *imageData = cleaned.image.mutable_data();
    void *removedData = cleaned.removed.mutable_data();
    {
        py::gil_scoped_release released;
        FillPageArray(outcome.result, kind, imageData);
        FillMaskArray(outcome.removed.get(), removedData);
    }
    cleaned.report = ReportOf(page, outcome);
    return cleaned;
}

std::string Describe(const CleanedPage &page) {
    std::string shape;
    for (py::ssize_t d = 0; d < page.image.ndim(); ++d)
        shape += (d ? "\u00d7" : "") + std::to_string(page.image.shape(d));
    const std::string depth = page.image.dtype().kind() == 'b' ? "1-bit"
                              : page.image.ndim() == 3         ? "colour"
                                                               : "grey";
    return "<trimora.CleanedPage " + depth + " " + shape + ", " +
           py::str(page.report["pixels_cleared"]).cast<std::string>() + " dark pixels cleared>";
}

} // namespace

void DefineClean(py::module_ &module) {
    py::class_<CleanedPage>(module, "CleanedPage",
                            "A page cleaned by trimora.clean(): the page, what went and the "
                            "report.")
        .def_readonly("image", &CleanedPage::image,
                      "The cleaned page, of the input's size: an H×W bool array (True for "
                      "white) for a 1-bit page, or with keep_color=True the page in its own "
                      "colours, H×W uint8 grey or H×W×3 uint8 RGB (a 1-bit page stays bool).")
        .def_readonly("removed", &CleanedPage::removed,
                      "An H×W bool array, True where the page lost what it held: the dark "
                      "pixels cleared from a 1-bit page, or with keep_color=True the region "
                      "painted over.")
        .def_readonly("report", &CleanedPage::report,
                      "The page's entry of `trimora clean --report`, as a dict: size, blank "
                      "bands, pixels cleared, seconds, dpi, the bands each step reached, what "
                      "each step removed and the guards' flags.")
        .def("__repr__", &Describe);

    module.def(
        "clean", &Clean, py::arg("image"), py::kw_only(), py::arg("threshold") = "adaptive",
        py::arg("max_band") = 25, py::arg("peel_only") = false, py::arg("keep_color") = false,
        py::arg("fill") = "paper", py::arg("dpi") = py::none(),
        R"(clean(image, *, threshold="adaptive", max_band=25, peel_only=False, keep_color=False, fill="paper", dpi=None) -> CleanedPage

Removes the dark bands around a scanned page, by the same steps as `trimora clean`.

image: a numpy array, H×W uint8 (grey), H×W×3 uint8 (RGB), H×W×4 uint8 (RGBA, laid
    on white) or H×W bool (1 bit, True for white), C-contiguous; or a Pillow image of
    any mode. The input is never changed.
threshold: how grey and colour pages become black and white: "adaptive" (made for
    documents), "nearest" (white when R + G + B >= 383) or a grey level 1 to 255.
max_band: how far a band may reach from an edge, in percent of the page (1 to 50).
peel_only: only the border library's own peeling, none of the steps after it.
keep_color: give the page in its own colours (or grey) with only what was removed
    painted over, instead of the 1-bit page.
fill: with keep_color, the colour the removed parts take: "paper" (the page's own
    paper colour) or "white".
dpi: the page's resolution, a number or an (x, y) pair; None takes a Pillow image's
    own, if it states one. It goes into the report and sets how far the painted region
    reaches beyond what was removed (a hundredth of an inch; 300 dpi when none is known).

Raises TypeError for an object that is not an array or a Pillow image, ValueError for an
array of another type, dimension or layout and for options out of range, MemoryError for a
page over the size caps (1048576 pixels a side, 600 megapixels) or when memory runs out.
The GIL is released while the page is cleaned, so threads clean pages in parallel.)");
}

} // namespace bindings
