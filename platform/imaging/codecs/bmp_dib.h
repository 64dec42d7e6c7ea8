// Reading a device-independent bitmap (info header, colour table, pixel array): the part
// that BMP files, bare info headers and the bitmaps inside icons and cursors share. The
// callers own the framing (file header, icon directory) and turn a DibFault into their
// own error text.
#ifndef TRIMORA_IMAGING_BMP_DIB_H
#define TRIMORA_IMAGING_BMP_DIB_H

#include <cstddef>
#include <cstdint>

#include "byte_order.h"
#include "ximage.h"

namespace imaging::bmp {

using imaging::ReadLe16;
using imaging::ReadLe32;

enum class DibFault {
    None,
    BadHeader,              // a header field or size that cannot be right
    UnknownCompression,     // a compression code no version of the format defines
    UnsupportedCompression, // JPEG or PNG inside, OS/2 Huffman or RLE24, CMYK
    CreateFailed,           // CxImage::Create refused; its own text is set
    NoMemory,               // a buffer beyond the pixels (the alpha plane) failed
};

enum class DibCompression { Rgb, Rle8, Rle4, Bitfields };

struct DibInfo {
    uint32_t headerSize = 0;
    uint32_t width = 0;
    uint32_t height = 0; // rows, whatever the orientation
    bool topDown = false;
    uint32_t bitCount = 0;
    DibCompression compression = DibCompression::Rgb;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;    // as declared; 0 means the full table for 1 to 8 bits
    bool threeByteTable = false; // the OS/2 core header's RGBTRIPLE colour table
    // Channel masks for 16 and 32 bits (the defaults when the file gives none).
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    // Icons: an alpha channel that is zero everywhere was never written (the mask gives
    // the transparency instead), so it is dropped rather than hiding the whole picture.
    bool zeroAlphaIsUnused = false;
    // Bytes from the start of the header to the colour table: the header plus any
    // bit-field masks stored after a 40-byte header.
    size_t tableOffset = 0;
};

// Parses the info header at `dib` (`size` bytes available from there, the rest of the
// file). Accepts the OS/2 core header (12 bytes), OS/2 2.x headers (16 or 64 bytes) and
// the Windows headers of 40, 52, 56, 108 and 124 bytes.
DibFault ReadDibHeader(const uint8_t *dib, size_t size, DibInfo &info);

// The colour table of a 1 to 8-bit bitmap: at most `available` bytes at `table`. The
// declared count is checked against `fileSize` (a count no file could hold is a corrupt
// header); a table cut short by the pixel offset keeps the entries that fit.
struct ColourTable {
    RGBQUAD entries[256] = {};
    uint32_t count = 0;
};
DibFault ReadColourTable(const uint8_t *table, size_t available, size_t fileSize,
                         const DibInfo &info, ColourTable &colours);

// Bytes in the colour table as the header declares it (what a bare info header is
// followed by before its pixels); 0 for 16 to 32 bits without a declared count.
uint64_t DeclaredTableBytes(const DibInfo &info);

// Bytes the uncompressed pixel array of `rows` rows occupies in the file.
uint64_t PixelArrayBytes(const DibInfo &info, uint32_t rows);

// Decodes `info.height` rows of pixels from `bits` (`size` bytes) into `image`, created
// here: 1, 4 and 8 bits stay palette images (2 bits become 4), 16, 24 and 32 bits become
// 24 bits, with an alpha plane when the masks carry alpha. Checks
// that the pixel array is present before anything is allocated. Undefined pixels of
// compressed bitmaps (skipped by the escapes) are left at colour 0.
DibFault DecodeDibPixels(CxImage &image, const DibInfo &info, const ColourTable &colours,
                         const uint8_t *bits, size_t size);

// True when CxImage::Create would refuse these dimensions; it is then called to leave its
// own text without allocating anything.
bool RefusedByCreate(CxImage &image, uint32_t width, uint32_t height);

// Dots per inch from pixels per metre; 0 (none given) for values below one inch's worth.
int32_t DpiFromPelsPerMeter(int32_t pelsPerMeter);

} // namespace imaging::bmp

#endif
