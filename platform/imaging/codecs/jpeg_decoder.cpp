// The JPEG decoder (type code 3), through libjpeg: grey becomes 8 bits with a grey colour
// table, colour 24 bits, CMYK and YCCK are turned into 24-bit colour. Baseline,
// progressive and arithmetic-coded files are all libjpeg's business. The resolution comes
// from the JFIF header, else from EXIF, else the default. EXIF orientation is recorded,
// not applied: the picture is given as stored. Failures leave libjpeg's own message as the text;
// corrupt data that libjpeg recovers from is noted as damage (CxImage::GetDamageNote).
#include <memory>
#include <vector>

#include "codecs.h"
#include "jpeg_exif.h"
#include "jpeg_reader.h"

namespace imaging {
namespace {

using jpegread::JpegReader;

// Releases libjpeg's memory on every way out of the decoder.
struct ReaderGuard {
    JpegReader &reader;
    ~ReaderGuard() { jpegread::JpegDestroy(reader); }
};

bool Fail(CxImage &image, const JpegReader &reader) {
    image.SetLastError(reader.message);
    return false;
}

int32_t DensityToDpi(unsigned density, int unit) {
    // Unit 1 is dots per inch, unit 2 dots per centimetre.
    return unit == 1 ? static_cast<int32_t>(density)
                     : static_cast<int32_t>((density * 254u + 50u) / 100u);
}

void SetResolution(CxImage &image, const jpeg_decompress_struct &cinfo) {
    if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2) &&
        cinfo.X_density != 0 && cinfo.Y_density != 0) {
        image.SetXDPI(DensityToDpi(cinfo.X_density, cinfo.density_unit));
        image.SetYDPI(DensityToDpi(cinfo.Y_density, cinfo.density_unit));
        return;
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1)
            continue;
        if (auto dpi = jpegexif::ExifResolution(m->data, m->data_length)) {
            image.SetXDPI(dpi->xDpi);
            image.SetYDPI(dpi->yDpi);
            return;
        }
    }
}

void SetOrientation(CxImage &image, const jpeg_decompress_struct &cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1)
            continue;
        if (auto orientation = jpegexif::ExifOrientation(m->data, m->data_length)) {
            image.SetOrientation(*orientation);
            return;
        }
    }
}

// One CMYK row to blue, green, red. Files written by Adobe's software (those with an
// APP14 marker) store the inks inverted, 255 meaning no ink; others store them plainly.
void CmykRowToBgr(const uint8_t *cmyk, uint8_t *bgr, uint32_t width, bool inverted) {
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
    }
}

bool ReadDirect(CxImage &image, JpegReader &reader) {
    uint32_t height = image.GetHeight();
    std::vector<JSAMPROW> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = image.GetRow(y);
    return jpegread::JpegReadRows(reader, rows.data(), height);
}

bool ReadCmyk(CxImage &image, JpegReader &reader) {
    uint32_t width = image.GetWidth();
    std::vector<uint8_t> scratch(static_cast<size_t>(width) * 4);
    JSAMPROW row = scratch.data();
    bool inverted = reader.cinfo.saw_Adobe_marker;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        if (!jpegread::JpegReadRows(reader, &row, 1))
            return false;
        CmykRowToBgr(scratch.data(), image.GetRow(y), width, inverted);
    }
    return true;
}

} // namespace

bool DecodeJpeg(CxImage &image, const uint8_t *data, size_t size, uint32_t) {
    auto reader = std::make_unique<JpegReader>();
    ReaderGuard guard{*reader};
    if (!jpegread::JpegReadHeader(*reader, data, size))
        return Fail(image, *reader);

    const jpeg_decompress_struct &cinfo = reader->cinfo;
    J_COLOR_SPACE output = JCS_EXT_BGR;
    int components = 3;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        output = JCS_GRAYSCALE;
        components = 1;
    } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        output = JCS_CMYK;
        components = 4;
    }
    // The pixel cap is checked before libjpeg allocates anything for the image.
    if (image.Create(cinfo.image_width, cinfo.image_height, components == 1 ? 8 : 24,
                     CXIMAGE_FORMAT_JPG) == nullptr)
        return false;
    SetResolution(image, cinfo);
    SetOrientation(image, cinfo);

    if (!jpegread::JpegStart(*reader, output))
        return Fail(image, *reader);
    if (cinfo.output_components != components || cinfo.output_width != image.GetWidth() ||
        cinfo.output_height != image.GetHeight()) {
        reader->errors.msg_code = JERR_CONVERSION_NOTIMPL;
        reader->errors.format_message(reinterpret_cast<j_common_ptr>(&reader->cinfo),
                                      reader->message);
        return Fail(image, *reader);
    }
    bool read = components == 4 ? ReadCmyk(image, *reader) : ReadDirect(image, *reader);
    if (!read)
        return Fail(image, *reader);
    jpegread::JpegFinish(*reader);
    if (reader->damage[0] != '\0')
        image.NoteDamage(reader->damage);
    return true;
}

} // namespace imaging
