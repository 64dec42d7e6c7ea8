// The JPEG 2000 family decoder behind type codes 11 to 15: tells JP2 files, JPEG 2000
// code streams, PGX, PNM and Sun raster data apart by their first bytes and hands the data
// to the decoder of the format found, so that every one of the five codes opens all five
// formats whatever the file is called.
#include <cstring>

#include "codecs.h"
#include "jasper_family.h"

namespace imaging {
namespace jasper {

bool IsJp2File(const uint8_t *data, size_t size) {
    // The signature box: length 12, type "jP  ", contents CR LF 0x87 LF.
    static constexpr uint8_t kSignature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                               0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool IsCodeStream(const uint8_t *data, size_t size) {
    // Start of code stream followed by the image and tile size marker.
    return size >= 4 && data[0] == 0xFF && data[1] == 0x4F && data[2] == 0xFF && data[3] == 0x51;
}

bool IsPgx(const uint8_t *data, size_t size) {
    return size >= 3 && data[0] == 'P' && data[1] == 'G' && IsHeaderSpace(data[2]);
}

bool IsPnm(const uint8_t *data, size_t size) {
    // The magic number must be followed by whitespace or a comment: "P632 ..." is not a
    // P6 header with a width of 32.
    return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
           (IsHeaderSpace(data[2]) || data[2] == '#');
}

bool IsSunRaster(const uint8_t *data, size_t size) {
    return size >= 4 && data[0] == 0x59 && data[1] == 0xA6 && data[2] == 0x6A && data[3] == 0x95;
}

} // namespace jasper

bool DecodeJasperFamily(CxImage &image, const uint8_t *data, size_t size, uint32_t) {
    using namespace jasper;
    if (data == nullptr)
        size = 0;
    // The five codes share this decoder; the image states the format actually found, so
    // that a PNM file named .jp2 reports itself as PNM.
    auto found = [&](bool decoded, uint32_t imageType) {
        if (decoded)
            image.SetType(imageType);
        return decoded;
    };
    if (IsJp2File(data, size))
        return found(DecodeJpeg2000(image, data, size, true), CXIMAGE_FORMAT_JP2);
    if (IsCodeStream(data, size))
        return found(DecodeJpeg2000(image, data, size, false), CXIMAGE_FORMAT_JPC);
    if (IsPnm(data, size))
        return found(DecodePnm(image, data, size), CXIMAGE_FORMAT_PNM);
    if (IsPgx(data, size))
        return found(DecodePgx(image, data, size), CXIMAGE_FORMAT_PGX);
    if (IsSunRaster(data, size))
        return found(DecodeSunRaster(image, data, size), CXIMAGE_FORMAT_RAS);
    image.SetLastError(kLoadText);
    return false;
}

} // namespace imaging
