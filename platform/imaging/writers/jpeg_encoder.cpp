// JPEG writer through libjpeg. Palette images whose colours are all grey are written as
// 8-bit grey, everything else as 24-bit colour; JPEG has no transparency, so the alpha
// plane, a transparent index or colour are dropped and the stored colours written. The
// resolution goes into the JFIF header in dots per inch. libjpeg's errors longjmp into
// CompressWithLibjpeg only, which owns no C++ object.
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "encoders.h"

namespace imaging {
namespace {

enum class RowKind { Stored, GreyFromPalette, BgrFromPalette };

struct JpegWriteJob {
    const CxImage *image;
    FILE *file;
    int quality;
    RowKind rows;
    bool grey;
    uint8_t *scratch;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    bool created;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitWithMessage(j_common_ptr cinfo) {
    auto *job = static_cast<JpegWriteJob *>(cinfo->client_data);
    cinfo->err->format_message(cinfo, job->message);
    std::longjmp(job->jump, 1);
}

void OutputNothing(j_common_ptr) {}

JSAMPROW RowFor(JpegWriteJob &job, uint32_t y) {
    const CxImage &image = *job.image;
    if (job.rows == RowKind::Stored)
        return const_cast<JSAMPROW>(image.GetRow(y)); // libjpeg only reads input rows
    uint8_t *out = job.scratch;
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
        RGBQUAD c = image.GetPixelColor(x, y);
        if (job.rows == RowKind::GreyFromPalette) {
            *out++ = c.rgbRed;
        } else {
            *out++ = c.rgbBlue;
            *out++ = c.rgbGreen;
            *out++ = c.rgbRed;
        }
    }
    return job.scratch;
}

uint16_t Density(int32_t dpi) {
    return static_cast<uint16_t>(dpi < 1 ? 96 : dpi > 65535 ? 65535 : dpi);
}

bool CompressWithLibjpeg(JpegWriteJob &job) {
    job.cinfo.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = ExitWithMessage;
    job.errors.output_message = OutputNothing;
    job.cinfo.client_data = &job;
    if (setjmp(job.jump))
        return false;
    jpeg_create_compress(&job.cinfo);
    job.created = true;
    jpeg_stdio_dest(&job.cinfo, job.file);
    job.cinfo.image_width = job.image->GetWidth();
    job.cinfo.image_height = job.image->GetHeight();
    job.cinfo.input_components = job.grey ? 1 : 3;
    job.cinfo.in_color_space = job.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&job.cinfo);
    jpeg_set_quality(&job.cinfo, job.quality, TRUE);
    if (job.image->ResolutionIsStated()) { // else JFIF's default: square pixels, no size
        job.cinfo.density_unit = 1;
        job.cinfo.X_density = Density(job.image->GetXDPI());
        job.cinfo.Y_density = Density(job.image->GetYDPI());
    }
    jpeg_start_compress(&job.cinfo, TRUE);
    for (uint32_t y = 0; y < job.image->GetHeight(); ++y) {
        JSAMPROW row = RowFor(job, y);
        jpeg_write_scanlines(&job.cinfo, &row, 1);
    }
    jpeg_finish_compress(&job.cinfo);
    return true;
}

bool AllEntriesGrey(const CxImage &image) {
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
        RGBQUAD c = image.GetPaletteColor(i);
        if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue)
            return false;
    }
    return true;
}

} // namespace

bool EncodeJpeg(const CxImage &image, FILE *file, int quality, std::string &error) {
    if (!image.IsValid()) {
        error = "cannot write JPEG: the image is empty";
        return false;
    }
    JpegWriteJob job;
    std::memset(&job, 0, sizeof job);
    job.image = &image;
    job.file = file;
    job.quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    if (image.GetBpp() == 24) {
        job.rows = RowKind::Stored;
    } else if (AllEntriesGrey(image)) {
        job.grey = true;
        job.rows = image.GetBpp() == 8 ? RowKind::Stored : RowKind::GreyFromPalette;
        // An 8-bit grey image whose table is not the plain ramp still needs its levels.
        if (job.rows == RowKind::Stored) {
            for (uint32_t i = 0; i < 256; ++i)
                if (image.GetPaletteColor(i).rgbRed != i)
                    job.rows = RowKind::GreyFromPalette;
        }
    } else {
        job.rows = RowKind::BgrFromPalette;
    }
    std::vector<uint8_t> scratch;
    if (job.rows != RowKind::Stored) {
        scratch.resize(static_cast<size_t>(image.GetWidth()) * (job.grey ? 1 : 3));
        job.scratch = scratch.data();
    }
    bool written = CompressWithLibjpeg(job);
    if (job.created)
        jpeg_destroy_compress(&job.cinfo);
    if (written && (std::fflush(file) != 0 || std::ferror(file))) {
        std::snprintf(job.message, sizeof job.message, "Output file write error (%s)",
                      std::strerror(errno));
        written = false;
    } else if (!written && std::ferror(file)) {
        // libjpeg's own text guesses at the disk being full; the system knows why.
        size_t used = std::strlen(job.message);
        std::snprintf(job.message + used, sizeof job.message - used, " (%s)", std::strerror(errno));
    }
    if (!written)
        error = std::string("cannot write JPEG: ") + job.message;
    return written;
}

} // namespace imaging
