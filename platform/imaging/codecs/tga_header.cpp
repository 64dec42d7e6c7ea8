// Reading and checking the TGA header. The checks follow the TGA 2.0 description: colour
// map type 0 or 1 and consistent with the image type, a known image type, a pixel depth
// and a colour-map entry size allowed for that type, non-zero dimensions, the reserved
// descriptor bits clear, and enough bytes for everything the header announces.
#include "byte_order.h"
#include "tga_format.h"

namespace imaging::tga {
namespace {

bool IsColourSize(uint32_t bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

uint32_t BytesFor(uint32_t bits) {
    return (bits + 7) / 8;
}

// The kind of picture an image type names; false for the types this decoder does not read
// (0, no image data, and anything unassigned).
bool KindOfType(uint8_t imageType, Kind &kind) {
    switch (imageType) {
    case 1:
    case 9:
        kind = Kind::ColourMapped;
        return true;
    case 2:
    case 10:
        kind = Kind::TrueColour;
        return true;
    case 3:
    case 11:
        kind = Kind::Grey;
        return true;
    default:
        return false;
    }
}

bool DepthsAgree(const Header &h) {
    if (h.colourMapType == 1 && (!IsColourSize(h.mapEntryBits) || h.mapLength == 0))
        return false;
    // Without a colour map the map fields stay empty; a file that fills them in is not a
    // TGA (this is what turns away most other formats' headers).
    if (h.colourMapType == 0 && h.mapLength != 0)
        return false;
    switch (h.kind) {
    case Kind::ColourMapped:
        return h.colourMapType == 1 && (h.pixelBits == 8 || h.pixelBits == 16);
    case Kind::TrueColour:
        // A true-colour file may carry a colour map it does not use; it is skipped.
        return IsColourSize(h.pixelBits);
    case Kind::Grey:
        return h.colourMapType == 0 && (h.pixelBits == 8 || h.pixelBits == 16);
    }
    return false;
}

} // namespace

const char *ReadHeader(const uint8_t *data, size_t size, Header &h) {
    if (data == nullptr || size < kHeaderSize)
        return kNotTgaText;
    h.idLength = data[0];
    h.colourMapType = data[1];
    h.imageType = data[2];
    h.mapFirst = ReadLe16(data + 3);
    h.mapLength = ReadLe16(data + 5);
    h.mapEntryBits = data[7];
    h.width = ReadLe16(data + 12);
    h.height = ReadLe16(data + 14);
    h.pixelBits = data[16];
    h.descriptor = data[17];

    if (h.colourMapType > 1)
        return kNotTgaText;
    if (!KindOfType(h.imageType, h.kind))
        return kUnknownTypeText;
    h.runLength = h.imageType >= 9;
    h.attributeBits = h.descriptor & 0x0F;
    h.rightToLeft = (h.descriptor & 0x10) != 0;
    h.topToBottom = (h.descriptor & 0x20) != 0;
    if (h.width == 0 || h.height == 0 || (h.descriptor & 0xC0) != 0 || h.attributeBits > 8 ||
        !DepthsAgree(h))
        return kBadHeaderText;
    h.pixelBytes = BytesFor(h.pixelBits);
    h.mapEntryBytes = h.colourMapType == 1 ? BytesFor(h.mapEntryBits) : 0;

    // All of this is far below SIZE_MAX: at most 255 + 65535 × 4 and 65535² × 4 bytes.
    h.mapOffset = kHeaderSize + h.idLength;
    h.pixelOffset = h.mapOffset + size_t{h.mapLength} * h.mapEntryBytes;
    if (h.pixelOffset >= size)
        return kCorruptedText;
    const uint64_t pixels = uint64_t{h.width} * h.height;
    const uint64_t available = size - h.pixelOffset;
    if (!h.runLength && available / h.pixelBytes < pixels)
        return kCorruptedText;
    // A packet covers at most 128 pixels with at least 1 + pixelBytes bytes: a file too
    // short to reach its last pixel is refused before a large image is allocated for it.
    const uint64_t packets = (available + h.pixelBytes) / (1 + h.pixelBytes);
    if (h.runLength && packets * 128 < pixels)
        return kCorruptedText;
    return nullptr;
}

} // namespace imaging::tga
