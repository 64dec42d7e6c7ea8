// numpy arrays of pages and masks; see page_output.h.
#include "page_output.h"

#include <cstring>

namespace py = pybind11;

namespace bindings {

namespace {

int Brightness(RGBQUAD c) {
    return c.rgbRed + c.rgbGreen + c.rgbBlue;
}

uint8_t IndexAt(const uint8_t *row, uint32_t x, uint32_t bpp) {
    switch (bpp) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default:
        return row[x];
    }
}

} // namespace

PageKind KindOf(const CxImage &page) {
    if (page.GetBpp() == 1)
        return PageKind::OneBit;
    if (page.GetBpp() == 24)
        return PageKind::Colour;
    for (uint32_t i = 0; i < page.GetNumColors(); ++i) {
        const RGBQUAD c = page.GetPaletteColor(i);
        if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue)
            return PageKind::Colour;
    }
    return PageKind::Grey;
}

py::array NewPageArray(const CxImage &page, PageKind kind) {
    const auto height = static_cast<py::ssize_t>(page.GetHeight());
    const auto width = static_cast<py::ssize_t>(page.GetWidth());
    switch (kind) {
    case PageKind::OneBit:
        return py::array_t<bool>({height, width});
    case PageKind::Grey:
        return py::array_t<uint8_t>({height, width});
    case PageKind::Colour:
        break;
    }
    return py::array_t<uint8_t>({height, width, py::ssize_t{3}});
}

void FillPageArray(const CxImage &page, PageKind kind, void *data) {
    const uint32_t width = page.GetWidth();
    const uint32_t bpp = page.GetBpp();
    // What each palette entry becomes: white or not for 1 bit, its grey, or its colour.
    uint8_t lookup[256][3] = {};
    for (uint32_t i = 0; i < page.GetNumColors(); ++i) {
        const RGBQUAD c = page.GetPaletteColor(i);
        lookup[i][0] = c.rgbRed;
        lookup[i][1] = c.rgbGreen;
        lookup[i][2] = c.rgbBlue;
    }
    if (kind == PageKind::OneBit) {
        const bool oneIsWhite =
            Brightness(page.GetPaletteColor(1)) > Brightness(page.GetPaletteColor(0));
        lookup[0][0] = oneIsWhite ? 0 : 1;
        lookup[1][0] = oneIsWhite ? 1 : 0;
    }
    auto *out = static_cast<uint8_t *>(data);
    for (uint32_t y = 0; y < page.GetHeight(); ++y) {
        const uint8_t *row = page.GetRow(y);
        if (kind == PageKind::Colour && bpp == 24) {
            for (uint32_t x = 0; x < width; ++x, out += 3) {
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
            }
        } else if (kind == PageKind::Colour) {
            for (uint32_t x = 0; x < width; ++x, out += 3)
                std::memcpy(out, lookup[IndexAt(row, x, bpp)], 3);
        } else {
            // numpy's bool is one byte holding 0 or 1, as the 1-bit lookup gives.
            for (uint32_t x = 0; x < width; ++x)
                *out++ = lookup[IndexAt(row, x, bpp)][0];
        }
    }
}

py::array NewMaskArray(uint32_t width, uint32_t height) {
    return py::array_t<bool>({static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width)});
}

void FillMaskArray(PIX *mask, void *data) {
    const int width = pixGetWidth(mask);
    const int height = pixGetHeight(mask);
    const int words = pixGetWpl(mask);
    auto *out = static_cast<uint8_t *>(data);
    for (int y = 0; y < height; ++y) {
        const l_uint32 *line = pixGetData(mask) + static_cast<size_t>(y) * words;
        for (int x = 0; x < width; ++x)
            *out++ = GET_DATA_BIT(line, x) ? 1 : 0;
    }
}

} // namespace bindings
