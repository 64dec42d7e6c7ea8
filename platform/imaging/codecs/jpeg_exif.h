// The resolution stated in a JPEG file's EXIF block (APP1 "Exif\0\0" followed by a TIFF
// structure), used when the JFIF header gives none, and its orientation.
#ifndef TRIMORA_JPEG_EXIF_H
#define TRIMORA_JPEG_EXIF_H

#include <cstddef>
#include <cstdint>
#include <optional>

namespace imaging::jpegexif {

struct Resolution {
    int32_t xDpi;
    int32_t yDpi;
};

// `segment` is the APP1 payload (after the marker and length). Gives nothing when the
// block is not EXIF, is malformed, has no resolution or a unit other than inch or
// centimetre. Every offset is checked against `size`.
std::optional<Resolution> ExifResolution(const uint8_t *segment, size_t size);

// The Orientation tag (1 to 8) of IFD0; nothing when the block is not EXIF, is malformed
// or has no valid Orientation.
std::optional<uint16_t> ExifOrientation(const uint8_t *segment, size_t size);

} // namespace imaging::jpegexif

#endif
