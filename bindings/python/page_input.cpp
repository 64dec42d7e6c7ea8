// Reading numpy arrays and Pillow images into pages; see page_input.h.
#include "page_input.h"

#include <cstring>
#include <string>

#include <pybind11/numpy.h>

#include "size_limits.h"

namespace py = pybind11;

namespace bindings {

namespace {

enum class ArrayKind { OneBit, Grey, Rgb, Rgba };

std::string ShapeText(const py::array &array) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < array.ndim(); ++d)
        text += (d ? ", " : "") + std::to_string(array.shape(d));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

[[noreturn]] void RaiseWrongArray(const py::array &array) {
    throw py::value_error("a page is an H×W uint8 (grey), H×W×3 uint8 (RGB), H×W×4 uint8 (RGBA) "
                          "or H×W bool (1 bit) array, not " +
                          py::str(array.dtype()).cast<std::string>() + " of shape " +
                          ShapeText(array));
}

ArrayKind KindOf(const py::array &array) {
    const py::dtype type = array.dtype();
    const bool isBool = type.kind() == 'b' && type.itemsize() == 1;
    const bool isByte = type.kind() == 'u' && type.itemsize() == 1;
    if (array.ndim() == 2 && isBool)
        return ArrayKind::OneBit;
    if (array.ndim() == 2 && isByte)
        return ArrayKind::Grey;
    if (array.ndim() == 3 && isByte && array.shape(2) == 3)
        return ArrayKind::Rgb;
    if (array.ndim() == 3 && isByte && array.shape(2) == 4)
        return ArrayKind::Rgba;
    RaiseWrongArray(array);
}

// The Pillow image class, when Pillow is loaded: a program that has never imported Pillow
// cannot hand one over, so the module does not import it for nothing.
py::object PillowImageClass() {
    py::dict modules = py::module_::import("sys").attr("modules");
    if (!modules.contains("PIL.Image"))
        return py::none();
    return modules["PIL.Image"].attr("Image");
}

// A Pillow image as an array of a kind the page takes, converting modes that have none:
// grey with alpha and palettes with transparency to RGBA (the alpha is laid on white, as a
// file's would be), 16-bit grey to its upper 8 bits (as the PNG and TIFF decoders do),
// every other mode (CMYK, YCbCr, 32-bit) through Pillow's own conversion to RGB.
py::array PillowArray(py::handle image, StatedDpi &statedDpi) {
    py::module_ numpy = py::module_::import("numpy");
    py::dict info = image.attr("info");
    if (info.contains("dpi")) {
        py::tuple dpi = py::tuple(info["dpi"]);
        if (dpi.size() == 2) {
            const double x = dpi[0].cast<double>(), y = dpi[1].cast<double>();
            if (x > 0 && y > 0)
                statedDpi = std::make_pair(x, y);
        }
    }
    const std::string mode = image.attr("mode").cast<std::string>();
    py::object converted = py::reinterpret_borrow<py::object>(image);
    if (mode == "LA" || mode == "La" || mode == "PA" || mode == "RGBa" ||
        (mode == "P" && info.contains("transparency")))
        converted = image.attr("convert")("RGBA");
    else if (mode.rfind("I;16", 0) == 0)
        return numpy.attr("right_shift")(numpy.attr("asarray")(image), 8)
            .attr("astype")(numpy.attr("uint8"));
    else if (mode != "1" && mode != "L" && mode != "RGB" && mode != "RGBA")
        converted = image.attr("convert")("RGB");
    return numpy.attr("asarray")(converted);
}

void CopyPixels(const py::array &array, ArrayKind kind, CxImage &page) {
    const auto width = static_cast<uint32_t>(array.shape(1));
    const auto height = static_cast<uint32_t>(array.shape(0));
    const auto *data = static_cast<const uint8_t *>(array.data());
    const uint32_t bpp = kind == ArrayKind::OneBit ? 1 : kind == ArrayKind::Grey ? 8 : 24;
    if (page.Create(width, height, bpp, CXIMAGE_FORMAT_UNKNOWN) == nullptr ||
        (kind == ArrayKind::Rgba && !page.AlphaCreate()))
        RaiseMemoryError("out of memory for a page of " + std::to_string(width) + " \u00d7 " +
                         std::to_string(height));
    const size_t channels = kind == ArrayKind::Rgb ? 3 : kind == ArrayKind::Rgba ? 4 : 1;
    const size_t rowBytes = size_t{width} * channels;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *in = data + rowBytes * y;
        uint8_t *out = page.GetRow(y);
        switch (kind) {
        case ArrayKind::OneBit:
            // Created black (index 0) and white (index 1): True, white, sets the bit.
            std::memset(out, 0, page.GetEffWidth());
            for (uint32_t x = 0; x < width; ++x)
                if (in[x] != 0)
                    out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
            break;
        case ArrayKind::Grey:
            std::memcpy(out, in, width);
            break;
        case ArrayKind::Rgb:
        case ArrayKind::Rgba: {
            uint8_t *alpha = kind == ArrayKind::Rgba ? page.AlphaGetRow(y) : nullptr;
            for (uint32_t x = 0; x < width; ++x, in += channels) {
                out[3 * x] = in[2];
                out[3 * x + 1] = in[1];
                out[3 * x + 2] = in[0];
                if (alpha != nullptr)
                    alpha[x] = in[3];
            }
            break;
        }
        }
    }
}

} // namespace

void RaiseMemoryError(const std::string &text) {
    PyErr_SetString(PyExc_MemoryError, text.c_str());
    throw py::error_already_set();
}

void ReadPage(py::handle object, CxImage &page, StatedDpi &statedDpi) {
    py::array array;
    if (py::isinstance<py::array>(object)) {
        array = py::reinterpret_borrow<py::array>(object);
    } else {
        py::object pillowImage = PillowImageClass();
        if (pillowImage.is_none() || !py::isinstance(object, pillowImage))
            throw py::type_error(
                "clean() takes a numpy array or a Pillow image, not " +
                py::str(py::type::of(object).attr("__name__")).cast<std::string>());
        array = PillowArray(object, statedDpi);
    }
    if (array.ndim() != 2 && array.ndim() != 3)
        RaiseWrongArray(array);
    const ArrayKind kind = KindOf(array);
    const auto height = static_cast<uint64_t>(array.shape(0));
    const auto width = static_cast<uint64_t>(array.shape(1));
    if (width == 0 || height == 0)
        throw py::value_error("image is " + std::to_string(width) + " \u00d7 " +
                              std::to_string(height) +
                              ": width and height must be greater than zero");
    if (!imaging::WithinSizeLimits(width, height))
        RaiseMemoryError(imaging::OverSizeLimitText(width, height));
    // Rows are read at multiples of the row's length: only a C-contiguous buffer is laid
    // out so. Copying a strided view silently would hide a copy of the whole page.
    if ((array.flags() & py::array::c_style) == 0)
        throw py::value_error("the array is not C-contiguous (a strided view, a transposed or "
                              "reversed array): pass numpy.ascontiguousarray(image)");
    CopyPixels(array, kind, page);
}

} // namespace bindings
