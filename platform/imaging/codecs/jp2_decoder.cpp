// Decodes JP2 files and raw JPEG 2000 code streams through OpenJPEG. The header is read
// first so that the declared size and component count are checked against the image's
// limits before OpenJPEG allocates anything for the pixels; OpenJPEG's messages are
// swallowed, since every failure here becomes one of the family's texts.
#include <algorithm>
#include <cstdint>
#include <memory>

#include <openjpeg.h>

#include "jasper_family.h"
#include "jp2_header_box.h"
#include "jp2_image_store.h"
#include "jp2_memory_stream.h"

namespace imaging::jasper {
namespace {

void Quiet(const char *, void *) {}

struct CodecDeleter {
    void operator()(opj_codec_t *codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t *stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t *image) const { opj_image_destroy(image); }
};

std::unique_ptr<opj_codec_t, CodecDeleter> MakeDecoder(bool isJp2File) {
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(isJp2File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return codec;
    opj_set_error_handler(codec.get(), Quiet, nullptr);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_codec_set_threads(codec.get(), 1) ||
        // A code stream that ends before its last tile is damaged: refuse it rather
        // than show a partly decoded picture.
        !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
        codec.reset();
    return codec;
}

// A component subsampled more coarsely than the whole picture has one sample standing
// for more than the image: no encoder writes that, and damaged files that do have made
// decoders crash.
bool ComponentIsPlausible(const opj_image_comp_t &component, uint64_t width, uint64_t height) {
    return component.prec >= 1 && component.prec <= 31 && component.dx != 0 && component.dy != 0 &&
           component.dx <= width && component.dy <= height;
}

// The JP2 image header box promises one depth for every component unless it says 255;
// a code stream that disagrees belongs to a damaged file.
bool MatchesPromisedDepth(const opj_image_comp_t &component, uint8_t bitsPerComponent) {
    if (bitsPerComponent == 255)
        return true;
    return component.prec == (bitsPerComponent & 0x7Fu) + 1u &&
           component.sgnd == (bitsPerComponent >> 7);
}

// The component count of the code stream's image and tile size marker (Csiz), or 0 when
// the stream is too short to hold one. OpenJPEG sets up coding parameters for every tile
// and component while it reads the header, so a few hundred bytes declaring thousands of
// tiles of hundreds of components would cost gigabytes before any check of ours.
uint32_t DeclaredComponents(const uint8_t *stream, size_t size) {
    // FF4F, FF51, Lsiz, Rsiz, eight 32-bit sizes and offsets, then Csiz.
    constexpr size_t kCsizOffset = 4 + 2 + 2 + 8 * 4;
    if (stream == nullptr || size < kCsizOffset + 2 || stream[0] != 0xFF || stream[1] != 0x4F ||
        stream[2] != 0xFF || stream[3] != 0x51)
        return 0;
    return (uint32_t{stream[kCsizOffset]} << 8) | stream[kCsizOffset + 1];
}

// Checks what the header declares before the pixels are decoded; leaves the text.
bool HeaderIsAcceptable(const opj_image_t &header, uint8_t bitsPerComponent, CxImage &image) {
    if (header.numcomps > 4) {
        image.SetLastError(kTooManyComponentsText);
        return false;
    }
    if (header.numcomps == 0 || header.comps == nullptr) {
        image.SetLastError(kLoadText);
        return false;
    }
    if (header.x1 <= header.x0 || header.y1 <= header.y0) {
        image.SetLastError(kCreateZeroSizeText);
        return false;
    }
    const uint64_t width = header.x1 - header.x0;
    const uint64_t height = header.y1 - header.y0;
    if (width > kMaxDimension || height > kMaxDimension || width * height > image.GetMaxPixels()) {
        image.NoteRefusedSize(static_cast<uint32_t>(std::min<uint64_t>(width, UINT32_MAX)),
                              static_cast<uint32_t>(std::min<uint64_t>(height, UINT32_MAX)));
        image.SetLastError(kCreateNoMemoryText);
        return false;
    }
    for (uint32_t c = 0; c < header.numcomps; ++c) {
        const opj_image_comp_t &component = header.comps[c];
        if (!ComponentIsPlausible(component, width, height) ||
            !MatchesPromisedDepth(component, bitsPerComponent)) {
            image.SetLastError(kLoadText);
            return false;
        }
    }
    return true;
}

} // namespace

bool DecodeJpeg2000(CxImage &image, const uint8_t *data, size_t size, bool isJp2File) {
    Jp2HeaderBox boxes;
    if (isJp2File && !ReadJp2HeaderBox(data, size, boxes)) {
        image.SetLastError(kLoadText);
        return false;
    }
    const uint8_t *codeStream = isJp2File ? boxes.codeStream : data;
    const size_t codeStreamSize = isJp2File ? boxes.codeStreamSize : size;
    if (DeclaredComponents(codeStream, codeStreamSize) > 4) {
        image.SetLastError(kTooManyComponentsText);
        return false;
    }
    MemorySource source{data, size, 0};
    auto codec = MakeDecoder(isJp2File);
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(OpenMemoryStream(source));
    if (!codec || !stream) {
        image.SetLastError(kNoMemoryText);
        return false;
    }
    opj_image_t *raw = nullptr;
    bool headerRead = opj_read_header(stream.get(), codec.get(), &raw);
    std::unique_ptr<opj_image_t, ImageDeleter> decoded(raw);
    if (!headerRead || !decoded) {
        image.SetLastError(kLoadText);
        return false;
    }
    if (!HeaderIsAcceptable(*decoded, boxes.bitsPerComponent, image))
        return false;
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) ||
        !opj_end_decompress(codec.get(), stream.get())) {
        image.SetLastError(kLoadText);
        return false;
    }
    const uint32_t type = isJp2File ? CXIMAGE_FORMAT_JP2 : CXIMAGE_FORMAT_JPC;
    if (!StoreDecodedImage(*decoded, image, type))
        return false;
    image.SetXDPI(boxes.hasResolution ? boxes.xDpi : 0);
    image.SetYDPI(boxes.hasResolution ? boxes.yDpi : 0);
    return true;
}

} // namespace imaging::jasper
