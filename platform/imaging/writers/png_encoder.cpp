// PNG writer through libpng. Palette images are written as palette PNGs of their own depth
// (as grey when the colour table is exactly the grey ramp of that depth), 24-bit images as
// RGB, and any image with an alpha plane as RGBA. A transparent index or alpha palette
// becomes tRNS, as does an enabled transparent colour of a 24-bit image; the resolution
// becomes pHYs. libpng's errors longjmp into WriteWithLibpng only, which owns no C++
// object.
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "encoders.h"

namespace imaging {
namespace {

enum class RowKind { Stored, Bgra };

// Everything the libpng side needs, as plain data.
struct PngWriteJob {
    const CxImage *image;
    FILE *file;
    int colourType;
    int depth;
    RowKind rows;
    png_color palette[256];
    int paletteSize;
    png_byte alphas[256];
    int alphaCount;
    png_color_16 transparentColour;
    bool hasTransparentColour;
    png_uint_32 xPerMetre;
    png_uint_32 yPerMetre;
    uint8_t *scratch;
    png_structp png;
    png_infop info;
    char message[256];
};

void StopWithMessage(png_structp png, png_const_charp message) {
    auto *job = static_cast<PngWriteJob *>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void WriteToFile(png_structp png, png_bytep data, size_t length) {
    auto *job = static_cast<PngWriteJob *>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, job->file) != length) {
        // The system's reason (no space, quota, I/O error) is what the user can act on.
        char message[160];
        std::snprintf(message, sizeof message, "Write Error (%s)", std::strerror(errno));
        png_error(png, message);
    }
}

void FlushFile(png_structp png) {
    auto *job = static_cast<PngWriteJob *>(png_get_io_ptr(png));
    std::fflush(job->file);
}

// Row y as libpng is to take it: the stored row, or blue, green, red, alpha built from
// the palette or the 24-bit pixels and the alpha plane.
png_const_bytep RowFor(PngWriteJob &job, uint32_t y) {
    const CxImage &image = *job.image;
    if (job.rows == RowKind::Stored)
        return image.GetRow(y);
    const uint8_t *alpha = image.AlphaGetRow(y);
    uint8_t *out = job.scratch;
    for (uint32_t x = 0; x < image.GetWidth(); ++x, out += 4) {
        RGBQUAD c = image.GetPixelColor(x, y);
        out[0] = c.rgbBlue;
        out[1] = c.rgbGreen;
        out[2] = c.rgbRed;
        out[3] = alpha != nullptr ? alpha[x] : 255;
    }
    return job.scratch;
}

bool WriteWithLibpng(PngWriteJob &job) {
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, StopWithMessage, IgnoreWarning);
    if (job.png == nullptr) {
        std::snprintf(job.message, sizeof job.message, "Failed to create PNG structure");
        return false;
    }
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) {
        std::snprintf(job.message, sizeof job.message, "Failed to initialize PNG info structure");
        return false;
    }
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_write_fn(job.png, &job, WriteToFile, FlushFile);
    png_set_IHDR(job.png, job.info, job.image->GetWidth(), job.image->GetHeight(), job.depth,
                 job.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (job.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(job.png, job.info, job.palette, job.paletteSize);
    if (job.alphaCount > 0 || job.hasTransparentColour)
        png_set_tRNS(job.png, job.info, job.alphaCount > 0 ? job.alphas : nullptr, job.alphaCount,
                     job.hasTransparentColour ? &job.transparentColour : nullptr);
    if (job.xPerMetre != 0 && job.yPerMetre != 0)
        png_set_pHYs(job.png, job.info, job.xPerMetre, job.yPerMetre, PNG_RESOLUTION_METER);
    png_write_info(job.png, job.info);
    if (job.colourType & PNG_COLOR_MASK_COLOR)
        png_set_bgr(job.png);
    for (uint32_t y = 0; y < job.image->GetHeight(); ++y)
        png_write_row(job.png, RowFor(job, y));
    png_write_end(job.png, job.info);
    return true;
}

// True when entry i is grey level i × 255 / (entries − 1): pixels can then be written as
// grey levels equal to their indices.
bool IsExactGreyRamp(const CxImage &image) {
    uint32_t entries = image.GetNumColors();
    for (uint32_t i = 0; i < entries; ++i) {
        RGBQUAD c = image.GetPaletteColor(i);
        uint32_t level = i * 255 / (entries - 1);
        if (c.rgbRed != level || c.rgbGreen != level || c.rgbBlue != level)
            return false;
    }
    return true;
}

// Dots per inch to whole pixels per metre, from the exact resolution: 203.2 dpi (80 px/cm)
// is 8000 px/m exactly.
png_uint_32 PerMetre(double dpi) {
    return static_cast<png_uint_32>(std::lround((dpi > 0 ? dpi : 96) / 0.0254));
}

void Describe(PngWriteJob &job, const CxImage &image) {
    job.depth = 8;
    job.rows = RowKind::Stored;
    if (image.ResolutionIsStated()) { // otherwise no pHYs: the size is unknown
        job.xPerMetre = PerMetre(image.GetExactXDPI());
        job.yPerMetre = PerMetre(image.GetExactYDPI());
    }
    if (image.AlphaIsValid()) {
        job.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        job.rows = RowKind::Bgra;
        return;
    }
    if (image.GetBpp() == 24) {
        job.colourType = PNG_COLOR_TYPE_RGB;
        if (image.IsTransColorEnabled()) {
            RGBQUAD c = image.GetTransColor();
            job.transparentColour.red = c.rgbRed;
            job.transparentColour.green = c.rgbGreen;
            job.transparentColour.blue = c.rgbBlue;
            job.hasTransparentColour = true;
        }
        return;
    }
    job.depth = static_cast<int>(image.GetBpp());
    int32_t transIndex = image.GetTransIndex();
    bool validIndex = transIndex >= 0 && transIndex < static_cast<int32_t>(image.GetNumColors());
    if (IsExactGreyRamp(image) && !image.AlphaPaletteIsEnabled()) {
        job.colourType = PNG_COLOR_TYPE_GRAY;
        if (validIndex) {
            job.transparentColour.gray = static_cast<png_uint_16>(transIndex);
            job.hasTransparentColour = true;
        }
        return;
    }
    job.colourType = PNG_COLOR_TYPE_PALETTE;
    job.paletteSize = static_cast<int>(image.GetNumColors());
    for (int i = 0; i < job.paletteSize; ++i) {
        RGBQUAD c = image.GetPaletteColor(static_cast<uint32_t>(i));
        job.palette[i] = png_color{c.rgbRed, c.rgbGreen, c.rgbBlue};
        job.alphas[i] = image.AlphaPaletteIsEnabled() ? c.rgbReserved : 255;
    }
    if (image.AlphaPaletteIsEnabled()) {
        job.alphaCount = job.paletteSize;
    } else if (validIndex) {
        job.alphas[transIndex] = 0;
        job.alphaCount = transIndex + 1;
    }
}

} // namespace

bool EncodePng(const CxImage &image, FILE *file, std::string &error) {
    if (!image.IsValid()) {
        error = "cannot write PNG: the image is empty";
        return false;
    }
    PngWriteJob job;
    std::memset(&job, 0, sizeof job);
    job.image = &image;
    job.file = file;
    Describe(job, image);
    std::vector<uint8_t> scratch;
    if (job.rows == RowKind::Bgra) {
        scratch.resize(static_cast<size_t>(image.GetWidth()) * 4);
        job.scratch = scratch.data();
    }
    bool written = WriteWithLibpng(job);
    if (job.png != nullptr)
        png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
    if (written && (std::fflush(file) != 0 || std::ferror(file))) {
        std::snprintf(job.message, sizeof job.message, "Write Error (%s)", std::strerror(errno));
        written = false;
    }
    if (!written)
        error = std::string("cannot write PNG: ") + job.message;
    return written;
}

} // namespace imaging
