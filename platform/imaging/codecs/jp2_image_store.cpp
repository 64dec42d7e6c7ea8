// Writes the components of a decoded JPEG 2000 image into the image's rows, one row at a
// time through 8-bit component rows. Embedded ICC profiles are not applied: the samples
// are shown as if they were sRGB (or grey), as the colour space box says.
#include "jp2_image_store.h"

#include <algorithm>

#include "jasper_family.h"
#include "jp2_component_plane.h"

namespace imaging::jasper {
namespace {

enum class Layout { kGrey, kGreyAlpha, kRgb, kRgbAlpha, kYcc, kYccAlpha, kCmyk };

Layout ChooseLayout(const opj_image_t &decoded) {
    const bool ycc = decoded.color_space == OPJ_CLRSPC_SYCC;
    switch (decoded.numcomps) {
    case 1:
        return Layout::kGrey;
    case 2:
        return Layout::kGreyAlpha;
    case 3:
        return ycc ? Layout::kYcc : Layout::kRgb;
    default:
        if (decoded.color_space == OPJ_CLRSPC_CMYK)
            return Layout::kCmyk;
        return ycc ? Layout::kYccAlpha : Layout::kRgbAlpha;
    }
}

uint8_t Clamp8(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// sYCC (ITU-R BT.601 full range) to RGB in 16.16 fixed point.
void StoreYccRow(const uint8_t *yy, const uint8_t *cb, const uint8_t *cr, uint8_t *out,
                 uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, out += 3) {
        int32_t y = yy[x], b = cb[x] - 128, r = cr[x] - 128;
        out[2] = Clamp8(y + ((91881 * r + 32768) >> 16));
        out[1] = Clamp8(y - ((22554 * b + 46802 * r - 32768) >> 16));
        out[0] = Clamp8(y + ((116130 * b + 32768) >> 16));
    }
}

void StoreCmykRow(const uint8_t *const planes[4], uint8_t *out, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, out += 3) {
        uint32_t white = 255u - planes[3][x];
        for (int c = 0; c < 3; ++c) // out is blue, green, red; planes are C, M, Y
            out[2 - c] = static_cast<uint8_t>(((255u - planes[c][x]) * white + 127) / 255);
    }
}

void StoreRgbRow(const uint8_t *const planes[3], uint8_t *out, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, out += 3) {
        out[0] = planes[2][x];
        out[1] = planes[1][x];
        out[2] = planes[0][x];
    }
}

} // namespace

bool StoreDecodedImage(const opj_image_t &decoded, CxImage &image, uint32_t imageType) {
    const uint32_t count = decoded.numcomps;
    if (count == 0 || decoded.comps == nullptr || decoded.x1 <= decoded.x0 ||
        decoded.y1 <= decoded.y0) {
        image.SetLastError(kLoadText);
        return false;
    }
    if (count > 4) {
        image.SetLastError(kTooManyComponentsText);
        return false;
    }
    const uint32_t width = decoded.x1 - decoded.x0;
    const uint32_t height = decoded.y1 - decoded.y0;
    const Layout layout = ChooseLayout(decoded);
    const bool alpha =
        layout == Layout::kGreyAlpha || layout == Layout::kRgbAlpha || layout == Layout::kYccAlpha;
    const uint32_t bpp = count <= 2 ? 8 : 24;

    ComponentPlane planes[4];
    auto rows = TryAllocate<uint8_t>(size_t{width} * count);
    if (!rows) {
        image.SetLastError(kNoMemoryText);
        return false;
    }
    for (uint32_t c = 0; c < count; ++c) {
        if (!planes[c].Init(decoded, decoded.comps[c], width, height)) {
            image.SetLastError(kLoadText);
            return false;
        }
    }
    if (image.Create(width, height, bpp, imageType) == nullptr)
        return false;
    if (alpha && !image.AlphaCreate()) {
        image.SetLastError(kAlphaNoMemoryText);
        return false;
    }

    const uint8_t *row8[4] = {};
    for (uint32_t c = 0; c < count; ++c)
        row8[c] = rows.get() + size_t{width} * c;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t c = 0; c < count; ++c)
            planes[c].Row8(y, rows.get() + size_t{width} * c);
        uint8_t *out = image.GetRow(y);
        switch (layout) {
        case Layout::kGrey:
        case Layout::kGreyAlpha:
            std::copy(row8[0], row8[0] + width, out);
            break;
        case Layout::kRgb:
        case Layout::kRgbAlpha:
            StoreRgbRow(row8, out, width);
            break;
        case Layout::kYcc:
        case Layout::kYccAlpha:
            StoreYccRow(row8[0], row8[1], row8[2], out, width);
            break;
        case Layout::kCmyk:
            StoreCmykRow(row8, out, width);
            break;
        }
        if (alpha)
            std::copy(row8[count - 1], row8[count - 1] + width, image.AlphaGetRow(y));
    }
    return true;
}

} // namespace imaging::jasper
