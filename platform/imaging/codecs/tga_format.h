// The Truevision TGA layout as the TGA decoder reads it: the 18-byte header with what it
// implies (kind of picture, run-length coding, origin corner, where the colour map and the
// pixels start), the header check, and the texts the decoder leaves.
//
// A TGA file has no magic number, so content detection hands every other format's files
// to this decoder; the header check is deliberately strict so that they are all refused.
#ifndef TRIMORA_TGA_FORMAT_H
#define TRIMORA_TGA_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace imaging::tga {

inline constexpr const char *kNotTgaText = "Not a TGA";
inline constexpr const char *kUnknownTypeText = "Unknown TGA image type";
inline constexpr const char *kBadHeaderText = "bad TGA header";
inline constexpr const char *kCorruptedText = "corrupted TGA";
inline constexpr const char *kCreateFailedText = "TGA Create failed";

inline constexpr size_t kHeaderSize = 18;

enum class Kind { ColourMapped, TrueColour, Grey };

struct Header {
    // The fields as stored.
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;

    // What they imply.
    Kind kind = Kind::TrueColour;
    bool runLength = false;
    uint32_t pixelBytes = 0;    // bytes per stored pixel (15 bits take two)
    uint32_t mapEntryBytes = 0; // bytes per colour-map entry, 0 without a map
    uint32_t attributeBits = 0; // alpha (attribute) bits per pixel, from the descriptor
    bool rightToLeft = false;
    bool topToBottom = false;
    size_t mapOffset = 0;   // first byte of the colour map (after the image ID)
    size_t pixelOffset = 0; // first byte of the pixel data
};

// Reads the header and checks every field, and the colour map and (for uncompressed
// types) the pixels against the bytes present. Returns null when the file can be decoded,
// otherwise the text to leave.
const char *ReadHeader(const uint8_t *data, size_t size, Header &header);

} // namespace imaging::tga

#endif
