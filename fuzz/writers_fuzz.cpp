// Fuzz target for the writers: whatever decodes (any format, found by content) is written
// by each writer and read back. The lossless writers must give back the same colour at
// every pixel (where PBM and TIFF store a coloured 1-bit image as black and white, the
// same pattern); JPEG must give back an image of the same size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs.h"
#include "encoders.h"
#include "round_trip.h"
#include "ximage.h"

namespace {

struct Writer {
    bool (*encode)(const CxImage &, FILE *, std::string &);
    imaging::DecodeFunction decode;
    bool lossless;
    bool bilevel; // 1-bit images are stored as black and white
};

bool EncodeTiffPage(const CxImage &image, FILE *file, std::string &error) {
    imaging::TiffEncoder encoder(file);
    return encoder.AddPage(image, error) && encoder.Finish(error);
}

// The kind the image's own depth gives (P4, P5 or P6).
bool EncodePnmOwnKind(const CxImage &image, FILE *file, std::string &error) {
    return imaging::EncodePnm(image, file, error);
}

bool EncodeJpegDefault(const CxImage &image, FILE *file, std::string &error) {
    return imaging::EncodeJpeg(image, file, 90, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage image;
    // Every writer gets its own copy of the image's rows: keep them small.
    image.SetMaxPixels(uint64_t{1} << 20);
    if (!image.Decode(data, size, CXIMAGE_FORMAT_UNKNOWN))
        return 0;
    const Writer writers[] = {{imaging::EncodePng, imaging::DecodePng, true, false},
                              {imaging::EncodeBmp, imaging::DecodeBmp, true, false},
                              {EncodePnmOwnKind, imaging::DecodeJasperFamily, true, true},
                              {EncodeTiffPage, imaging::DecodeTiff, true, true},
                              {EncodeJpegDefault, imaging::DecodeJpeg, false, false}};
    for (const Writer &writer : writers) {
        const auto bytes = roundtrip::Encode(
            [&](FILE *file, std::string &error) { return writer.encode(image, file, error); });
        if (bytes.empty())
            continue; // refused with a reason
        CxImage read;
        if (!writer.decode(read, bytes.data(), bytes.size(), 0))
            __builtin_trap(); // a file we wrote that we cannot read
        if (writer.bilevel && image.GetBpp() == 1 && !roundtrip::IsBlackAndWhite(image))
            roundtrip::RequireSameIndexPattern(image, read);
        else if (writer.lossless)
            roundtrip::RequireSameColours(image, read);
        else if (read.GetWidth() != image.GetWidth() || read.GetHeight() != image.GetHeight())
            __builtin_trap();
    }
    return 0;
}
