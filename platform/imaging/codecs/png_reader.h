// The libpng side of the PNG decoder. libpng reports a fatal error through its error
// function, which must not return: ours records the message and longjmps to the jump
// point libpng keeps. Every libpng call that can fail is made from one of the small
// functions below, each of which sets that jump point itself, so a jump crosses only
// libpng's C frames and never skips a C++ destructor. The reader is plain data;
// PngDestroy releases what libpng allocated.
#ifndef TRIMORA_PNG_READER_H
#define TRIMORA_PNG_READER_H

#include <cstddef>
#include <cstdint>

#include <png.h>

namespace imaging::pngread {

struct PngReader {
    png_structp png;
    png_infop info;
    const uint8_t *data;
    size_t size;
    size_t position;
    // The text of the failure that ended the last call: libpng's own message, or one of
    // the texts below.
    char message[256];
};

inline constexpr const char *kNotPngText = "Not a PNG file";
inline constexpr const char *kReadErrorText = "Read Error";
inline constexpr const char *kNoStructText = "Failed to create PNG structure";
inline constexpr const char *kNoInfoText = "Failed to initialize PNG info structure";

// The transformations the decoder asks of libpng.
struct PngTransforms {
    bool strip16;     // 16-bit samples to 8 (the high byte)
    bool bgr;         // colour samples in blue, green, red order
    bool trnsToAlpha; // the tRNS colour becomes an alpha sample
    bool deinterlace; // libpng combines the Adam7 passes into full rows
};

// Creates libpng's structures over `data`, with limits on dimensions and on the memory
// that ancillary chunks may take, and reads every chunk up to the image data.
bool PngReadInfo(PngReader &reader, const uint8_t *data, size_t size);
// Applies the transformations and gives the bytes of a transformed full-width row.
bool PngSetTransforms(PngReader &reader, const PngTransforms &transforms, size_t &rowBytes);
// Reads the whole image into `rows` (one pointer per row), after deinterlace was asked for
// or for an image that is not interlaced.
bool PngReadImage(PngReader &reader, png_bytepp rows);
// Reads the next row of the image, or of the current Adam7 pass when libpng does not
// deinterlace (empty passes are skipped, as libpng does).
bool PngReadRow(PngReader &reader, png_bytep row);
void PngDestroy(PngReader &reader);

} // namespace imaging::pngread

#endif
