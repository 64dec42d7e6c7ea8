// Loading a file into the image object: the decoder the type code names first, then
// content detection over every decoder in a fixed order. When both fail, the user is told
// why the named format failed, not that detection failed too.
#include <cstring>

#include "codecs.h"
#include "mapped_file.h"
#include "ximage.h"

namespace imaging {

DecodeFunction DecoderForType(uint32_t imageType) {
    switch (imageType) {
    case CXIMAGE_FORMAT_BMP:
        return DecodeBmp;
    case CXIMAGE_FORMAT_GIF:
        return DecodeGif;
    case CXIMAGE_FORMAT_JPG:
        return DecodeJpeg;
    case CXIMAGE_FORMAT_PNG:
        return DecodePng;
    case CXIMAGE_FORMAT_ICO:
        return DecodeIco;
    case CXIMAGE_FORMAT_TIF:
        return DecodeTiff;
    case CXIMAGE_FORMAT_TGA:
        return DecodeTga;
    case CXIMAGE_FORMAT_PCX:
        return DecodePcx;
    case CXIMAGE_FORMAT_WBMP:
        return DecodeWbmp;
    case CXIMAGE_FORMAT_WMF:
        return DecodeMetafile;
    case CXIMAGE_FORMAT_JP2:
    case CXIMAGE_FORMAT_JPC:
    case CXIMAGE_FORMAT_PGX:
    case CXIMAGE_FORMAT_PNM:
    case CXIMAGE_FORMAT_RAS:
        return DecodeJasperFamily;
    default:
        return nullptr;
    }
}

} // namespace imaging

using imaging::DecoderForType;

bool CxImage::DecodeWithCode(const uint8_t *data, size_t size, uint32_t imageType, uint32_t frame) {
    imaging::DecodeFunction decode = imaging::DecoderForType(imageType);
    if (decode == nullptr)
        return false;
    numFrames_ = 0;
    frameListCut_ = false;
    NoteDamage(nullptr);
    orientation_ = 1;
    // Each attempt starts from a clean slate: a decoder that fails half-way may have
    // created pixels, a palette or transparency that the next one must not inherit.
    Clear();
    SetResolutionUnknown();
    type_ = imageType;
    if (decode(*this, data, size, frame) && IsValid()) {
        // A decoder that serves several codes may name the one it found; otherwise the
        // image takes the code it was decoded under.
        if (DecoderForType(type_) != decode)
            type_ = imageType;
        if (numFrames_ == 0)
            numFrames_ = 1;
        return true;
    }
    Clear();
    return false;
}

bool CxImage::Decode(const uint8_t *data, size_t size, uint32_t imageType, uint32_t frame) {
    Clear();
    SetLastError(nullptr);
    NoteRefusedSize(0, 0);
    type_ = imageType;
    if (imageType >= 1 && imageType < CXIMAGE_FORMAT_COUNT &&
        DecodeWithCode(data, size, imageType, frame))
        return true;
    if (imageType >= CXIMAGE_FORMAT_COUNT)
        SetLastError(kUnknownFormatText);

    char remembered[sizeof lastError_];
    std::memcpy(remembered, lastError_, sizeof remembered);
    for (const auto &entry : imaging::kDetectionOrder) {
        if (DecodeWithCode(data, size, entry.imageType, frame)) {
            SetLastError(nullptr);
            return true;
        }
    }
    SetLastError(kUnknownFormatText);
    type_ = imageType;
    if (imageType != CXIMAGE_FORMAT_UNKNOWN)
        std::memcpy(lastError_, remembered, sizeof lastError_);
    return false;
}

bool CxImage::Load(const char *path, uint32_t imageType, uint32_t frame) {
    Clear();
    SetLastError(nullptr);
    type_ = imageType;
    imaging::MappedFile file;
    if (!file.Open(path))
        return false; // the file itself cannot be read: no decoder text applies
    return Decode(file.data(), file.size(), imageType, frame);
}
