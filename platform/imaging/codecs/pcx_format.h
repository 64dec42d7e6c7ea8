// The ZSoft PCX layout as the PCX decoder reads it: the 128-byte header with what it
// implies (size, bytes per scanline, where the pixel data ends), the header check, and the
// texts the decoder leaves.
#ifndef TRIMORA_PCX_FORMAT_H
#define TRIMORA_PCX_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace imaging::pcx {

inline constexpr const char *kNotPcxText = "Error: Not a PCX file";
inline constexpr const char *kCannotReadText = "Can't read PCX image";
inline constexpr const char *kUnknownEncodingText = "PCX file has unknown encoding scheme";
inline constexpr const char *kTooManyPlanesText = "Can't handle image with more than 4 planes";
inline constexpr const char *kBadColourMapText = "bad color map signature";
inline constexpr const char *kRunPastEndText = "repeat count spans end of image";
inline constexpr const char *kCorruptedText = "corrupted PCX";

inline constexpr size_t kHeaderSize = 128;
inline constexpr size_t kHeaderPaletteOffset = 16; // 16 entries of red, green, blue
// The 256-colour palette of version 5 files: a 0x0C marker, then 256 × red, green, blue,
// ending the file.
inline constexpr size_t kEndPaletteSize = 1 + 256 * 3;
inline constexpr uint8_t kEndPaletteMarker = 0x0C;

struct Header {
    uint8_t version = 0;
    uint8_t encoding = 0;     // 1: run-length encoded; 0: stored as is
    uint8_t bitsPerPixel = 0; // per plane
    uint8_t planes = 0;
    uint16_t hDpi = 0;
    uint16_t vDpi = 0;
    uint16_t bytesPerLine = 0; // per plane, padding included

    uint32_t width = 0;
    uint32_t height = 0;
    size_t scanlineBytes = 0; // planes × bytesPerLine
    bool endPalette = false;  // 8 bits in one plane: colours come from the end palette
    size_t pixelEnd = 0;      // pixel data lies between the header and this offset
};

// Reads the header and checks it, and that the file can hold what it announces. Returns
// null when the file can be decoded, otherwise the text to leave.
const char *ReadHeader(const uint8_t *data, size_t size, Header &header);

// The header's resolution when it looks like one; many writers store the screen mode's
// size there instead (640 × 350, 320 × 200...), which is no resolution at all.
bool ResolutionIsPlausible(const Header &header);

} // namespace imaging::pcx

#endif
