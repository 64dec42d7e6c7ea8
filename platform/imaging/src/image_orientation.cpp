// Applying a stated orientation to the pixels; see image_orientation.h.
#include "image_orientation.h"

#include <cstring>

namespace imaging {

namespace {

// Where the pixel shown at (x, y) of the upright picture is stored, for a stored picture
// `width` × `height`. Orientations 5 to 8 swap the axes.
struct SourceMap {
    uint16_t orientation;
    uint32_t width;
    uint32_t height;

    void operator()(uint32_t x, uint32_t y, uint32_t &sx, uint32_t &sy) const {
        switch (orientation) {
        case 2:
            sx = width - 1 - x;
            sy = y;
            return;
        case 3:
            sx = width - 1 - x;
            sy = height - 1 - y;
            return;
        case 4:
            sx = x;
            sy = height - 1 - y;
            return;
        case 5:
            sx = y;
            sy = x;
            return;
        case 6:
            sx = y;
            sy = height - 1 - x;
            return;
        case 7:
            sx = width - 1 - y;
            sy = height - 1 - x;
            return;
        case 8:
            sx = width - 1 - y;
            sy = x;
            return;
        default:
            sx = x;
            sy = y;
            return;
        }
    }
};

void CopyPixels(const CxImage &from, CxImage &to, const SourceMap &map) {
    const uint32_t bpp = from.GetBpp();
    for (uint32_t y = 0; y < to.GetHeight(); ++y) {
        uint8_t *out = to.GetRow(y);
        for (uint32_t x = 0; x < to.GetWidth(); ++x) {
            uint32_t sx, sy;
            map(x, y, sx, sy);
            if (bpp == 24) {
                std::memcpy(out + 3 * static_cast<size_t>(x),
                            from.GetRow(sy) + 3 * static_cast<size_t>(sx), 3);
                continue;
            }
            uint8_t index = from.GetPixelIndex(sx, sy);
            if (index != 0)
                to.SetPixelIndex(x, y, index);
        }
    }
}

} // namespace

bool ApplyOrientation(CxImage &image) {
    const uint16_t orientation = image.GetOrientation();
    if (orientation == 1 || !image.IsValid())
        return true;
    const bool quarterTurn = orientation >= 5;
    const uint32_t width = quarterTurn ? image.GetHeight() : image.GetWidth();
    const uint32_t height = quarterTurn ? image.GetWidth() : image.GetHeight();
    CxImage upright(image.GetType());
    upright.SetMaxPixels(image.GetMaxPixels());
    if (upright.Create(width, height, image.GetBpp(), image.GetType()) == nullptr) {
        image.SetLastError(upright.GetLastError());
        return false;
    }
    const SourceMap map{orientation, image.GetWidth(), image.GetHeight()};
    for (uint32_t i = 0; i < image.GetNumColors(); ++i)
        upright.SetPaletteColor(i, image.GetPaletteColor(i));
    CopyPixels(image, upright, map);
    if (image.AlphaIsValid()) {
        if (!upright.AlphaCreate()) {
            image.SetLastError(kCreateNoMemoryText);
            return false;
        }
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t sx, sy;
                map(x, y, sx, sy);
                upright.AlphaGetRow(y)[x] = image.AlphaGetRow(sy)[sx];
            }
    }
    upright.SetTransIndex(image.GetTransIndex());
    upright.SetTransColor(image.GetTransColor());
    upright.EnableTransColor(image.IsTransColorEnabled());
    upright.AlphaPaletteEnable(image.AlphaPaletteIsEnabled());
    if (image.ResolutionIsStated()) {
        upright.SetExactResolution(quarterTurn ? image.GetExactYDPI() : image.GetExactXDPI(),
                                   quarterTurn ? image.GetExactXDPI() : image.GetExactYDPI());
    } else {
        upright.SetResolutionUnknown();
    }
    upright.SetNumFrames(image.GetNumFrames());
    upright.SetFrameListCut(image.FrameListIsCut());
    upright.SetOrientation(1);
    upright.SetLastError(image.GetLastError());
    return image.Copy(upright);
}

const char *OrientationName(uint16_t orientation) {
    switch (orientation) {
    case 2:
        return "mirrored left to right";
    case 3:
        return "turned 180 degrees";
    case 4:
        return "mirrored top to bottom";
    case 5:
        return "mirrored along the main diagonal";
    case 6:
        return "turned 90 degrees clockwise";
    case 7:
        return "mirrored along the other diagonal";
    case 8:
        return "turned 90 degrees anticlockwise";
    default:
        return "nothing";
    }
}

} // namespace imaging
