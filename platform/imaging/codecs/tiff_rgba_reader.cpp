// The catch-all TIFF path: libtiff's RGBA interface (YCbCr, JPEG, old JPEG, CMYK, LogLuv,
// 16-bit colour, separate planes, ...) read in bands of whole strips or tiles, so that the
// 32-bit raster never has to hold the whole page.
#include <algorithm>
#include <memory>
#include <new>

#include "tiff_page_reader.h"
#include "tiff_texts.h"

namespace imaging::tiffpage {
namespace {

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage *img) const { TIFFRGBAImageEnd(img); }
};

// Rows per band: a whole number of strips or tiles, at least about 64 rows, so that no
// strip or tile is decoded twice.
uint32_t BandRows(TIFF *tif, uint32_t height) {
    uint32_t unit = height;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    uint64_t rows = (uint64_t{63} / unit + 1) * unit;
    return static_cast<uint32_t>(std::min<uint64_t>(rows, height));
}

uint8_t Unpremultiply(uint32_t value, uint32_t alpha) {
    if (alpha == 0 || alpha == 255)
        return static_cast<uint8_t>(value);
    return static_cast<uint8_t>(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}

} // namespace

bool ReadPageAsRgba(TIFF *tif, const PageLayout &layout, CxImage &image, uint64_t maxAllocation) {
    const char *corrupt = TIFFIsTiled(tif) ? kTiffCorruptTiledText : kTiffCorruptText;
    char message[1024] = {};
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&img, tif, 0, message)) {
        image.SetLastError(corrupt);
        return false;
    }
    std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&img);
    // Rows stay in file order, as in the direct readers: no flip for the Orientation tag.
    img.req_orientation = ORIENTATION_TOPLEFT;
    img.orientation = ORIENTATION_TOPLEFT;

    uint32_t width = img.width;
    uint32_t height = img.height;
    if (image.Create(width, height, 24, CXIMAGE_FORMAT_TIF) == nullptr) {
        if (image.GetLastError()[0] == '\0')
            image.SetLastError(kTiffCreateText);
        return false;
    }
    bool alpha = img.alpha != 0;
    if (alpha && !image.AlphaCreate()) {
        image.SetLastError(kTiffNoMemoryText);
        return false;
    }
    // libtiff hands colour premultiplied by alpha for colour pages; grey pages keep theirs.
    bool premultiplied = alpha && layout.photometric != PHOTOMETRIC_MINISBLACK &&
                         layout.photometric != PHOTOMETRIC_MINISWHITE;

    uint32_t band = BandRows(tif, height);
    uint64_t rasterBytes = uint64_t{width} * band * 4;
    std::unique_ptr<uint32_t[]> raster;
    if (rasterBytes <= maxAllocation && rasterBytes <= SIZE_MAX)
        raster.reset(new (std::nothrow) uint32_t[static_cast<size_t>(rasterBytes / 4)]);
    if (!raster) {
        image.SetLastError(kTiffNoRasterText);
        return false;
    }
    for (uint32_t top = 0; top < height; top += band) {
        uint32_t rows = std::min(band, height - top);
        img.row_offset = static_cast<int>(top);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.get(), width, rows)) {
            image.SetLastError(corrupt);
            return false;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t *in = raster.get() + size_t{r} * width;
            uint8_t *out = image.GetRow(top + r);
            uint8_t *alphaRow = alpha ? image.AlphaGetRow(top + r) : nullptr;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t a = premultiplied ? TIFFGetA(in[x]) : 255;
                out[3 * x] = Unpremultiply(TIFFGetB(in[x]), a);
                out[3 * x + 1] = Unpremultiply(TIFFGetG(in[x]), a);
                out[3 * x + 2] = Unpremultiply(TIFFGetR(in[x]), a);
                if (alphaRow)
                    alphaRow[x] = static_cast<uint8_t>(TIFFGetA(in[x]));
            }
        }
    }
    return true;
}

} // namespace imaging::tiffpage
