// The image object of the imaging layer: one raster image of 1, 4, 8 or 24 bits per pixel
// with its colour table, optional 8-bit alpha channel, transparency, resolution and the
// text of the last failure. Files are decoded into it by type code with content detection
// as the fall-back, it converts to and from packed DIBs, reduces itself to 1 bit, and
// draws onto Qt paint devices.
//
// Pixel layout, documented once here and relied on by every codec and writer:
//  - Rows are stored top-down (row 0 is the top of the picture), each GetEffWidth() bytes
//    long: the width in bits rounded up to whole 32-bit words, as in a DIB, so that a DIB
//    is made from the rows with one copy each.
//  - 1, 4 and 8 bits: palette indices, the leftmost pixel in the most significant bits.
//  - 24 bits: three bytes per pixel in the order blue, green, red.
//  - Bits after a row's last pixel up to the stride (fill bits) are kept as written.
//  - The alpha channel, when present, is one byte per pixel, rows top-down, width bytes
//    per row with no padding; 255 is opaque.
// The object never throws: failures are reported by the return value and GetLastError().
#ifndef TRIMORA_XIMAGE_H
#define TRIMORA_XIMAGE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "globalmem.h"

class QPainter;
class QRect;

// One colour-table entry, in the byte order of a DIB colour table.
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

inline RGBQUAD MakeRGBQuad(uint8_t red, uint8_t green, uint8_t blue, uint8_t reserved = 0) {
    return RGBQUAD{blue, green, red, reserved};
}

// Image type codes: the format a file is decoded as. 0 names none (content detection).
enum CxImageFormat : uint32_t {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_ICO = 5,
    CXIMAGE_FORMAT_TIF = 6,
    CXIMAGE_FORMAT_TGA = 7,
    CXIMAGE_FORMAT_PCX = 8,
    CXIMAGE_FORMAT_WBMP = 9,
    CXIMAGE_FORMAT_WMF = 10,
    CXIMAGE_FORMAT_JP2 = 11,
    CXIMAGE_FORMAT_JPC = 12,
    CXIMAGE_FORMAT_PGX = 13,
    CXIMAGE_FORMAT_PNM = 14,
    CXIMAGE_FORMAT_RAS = 15,
    CXIMAGE_FORMAT_COUNT = 16
};

// Texts of the object itself, shared with the codecs.
inline constexpr const char *kCreateZeroSizeText =
    "CxImage::Create : width and height must be greater than zero";
inline constexpr const char *kCreateNoMemoryText = "CxImage::Create can't allocate memory";
inline constexpr const char *kUnknownFormatText = "Decode: Unknown or wrong format";

// Default cap on width × height checked before any pixels are allocated: an A0 page at
// 600 dpi (about 558 megapixels) fits, a decompression bomb does not.
inline constexpr uint64_t kDefaultMaxPixels = 600'000'000;
// The budget every decoder keeps, whatever the file: beyond the memory of the image it
// decodes (which may be the full size of an image within the pixel cap), a file costs at
// most about kDecodeBudgetSeconds and kDecodeBudgetBytes, and a file that fails costs no
// more than that in all. So no length, count or size a file states is handed to a
// third-party library, nor used to size a buffer, before it is checked against the bytes
// present. The fuzz corpus replays of the test command enforce it.
inline constexpr double kDecodeBudgetSeconds = 1.0;
inline constexpr uint64_t kDecodeBudgetBytes = uint64_t{256} << 20;
// Cap on either dimension, which keeps every row and stride computation far from overflow.
inline constexpr uint32_t kMaxDimension = 1u << 20;
// The resolution stated for images whose file gives none, and for any value below 1.
inline constexpr int32_t kDefaultDpi = 96;

class CxImage {
  public:
    // An empty image (no pixels) of the given type.
    explicit CxImage(uint32_t imageType = CXIMAGE_FORMAT_UNKNOWN);
    // Loads the file: the decoder the type names first, then content detection; see Load().
    CxImage(const char *path, uint32_t imageType);
    ~CxImage();
    CxImage(const CxImage &) = delete;
    CxImage &operator=(const CxImage &) = delete;

    // ----- loading -------------------------------------------------------------------
    // Loads page or frame `frame` (0 = the first) of the file into this object, replacing
    // what it held:
    //  1. with a type from 1 to 15, the decoder for that type; done if it succeeds;
    //  2. otherwise content detection: BMP, JPEG, icon, GIF, PNG, TIFF, TGA, PCX, WBMP,
    //     metafile, JPEG 2000 family, each from the start of the data; the first that
    //     succeeds gives the image; if none does the text is kUnknownFormatText;
    //  3. when detection fails after a named type failed, the named decoder's text is kept.
    // A file that cannot be opened fails with an empty text.
    bool Load(const char *path, uint32_t imageType, uint32_t frame = 0);
    // The same rules over bytes in memory (the file is mapped and handed here).
    bool Decode(const uint8_t *data, size_t size, uint32_t imageType, uint32_t frame = 0);

    // ----- state ---------------------------------------------------------------------
    bool IsValid() const { return pixels_ != nullptr; }
    const char *GetLastError() const { return lastError_; }
    // Stores the text, cut to 255 characters. Null clears it.
    void SetLastError(const char *text);
    // The type of the decoder that produced the image (or that the object was made with).
    uint32_t GetType() const { return type_; }
    void SetType(uint32_t imageType) { type_ = imageType; }
    // Pages or frames in the last decoded file, when the decoder can tell (TIFF pages,
    // GIF frames); 1 otherwise, 0 before any decode.
    uint32_t GetNumFrames() const { return numFrames_; }
    void SetNumFrames(uint32_t frames) { numFrames_ = frames; }
    // True when the file's list of pages breaks off (a multi-page TIFF cut short): there
    // were more pages than GetNumFrames() could count.
    bool FrameListIsCut() const { return frameListCut_; }
    void SetFrameListCut(bool cut) { frameListCut_ = cut; }
    // What a decoder recovered from on the way to a whole picture (libjpeg's "Corrupt JPEG
    // data" warnings): some pixels may not be the file's own. Empty when the data was
    // sound. A viewer shows such a picture as other viewers do; a caller that must not
    // pass damage on as its own work (a scan inside a PDF) refuses it. Cut to 255
    // characters; null clears it; the first note of a decode is kept.
    const char *GetDamageNote() const { return damageNote_; }
    void NoteDamage(const char *text);
    // How the stored picture is to be turned to stand upright, as TIFF and EXIF state it:
    // 1 upright (the default), 2 mirrored left-right, 3 turned 180 degrees, 4 mirrored
    // top-bottom, 5 transposed, 6 to be turned 90 degrees clockwise, 7 transversed, 8 to
    // be turned 90 degrees anticlockwise. Only recorded: the pixels stay as stored.
    uint16_t GetOrientation() const { return orientation_; }
    void SetOrientation(uint16_t orientation) {
        orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1;
    }

    // The pixel cap checked by Create(), per object (kDefaultMaxPixels unless set).
    uint64_t GetMaxPixels() const { return maxPixels_; }
    void SetMaxPixels(uint64_t maxPixels) { maxPixels_ = maxPixels; }
    // The size of the last picture refused for the caps (pixels or side length) since the
    // last Load or Decode began, so that a caller can name the limit; 0 × 0 when none was.
    // The error text stays the kit's own.
    uint32_t GetRefusedWidth() const { return refusedWidth_; }
    uint32_t GetRefusedHeight() const { return refusedHeight_; }
    void NoteRefusedSize(uint32_t width, uint32_t height) {
        refusedWidth_ = width;
        refusedHeight_ = height;
    }

    // ----- creation and copying ------------------------------------------------------
    // Replaces the image with a zero-filled one of the given size and depth (1, 4, 8 or
    // 24; other depths fail). Palette images get a grey ramp (for 1 bit: black, white).
    // Fails with kCreateZeroSizeText for a zero dimension and kCreateNoMemoryText when the
    // size exceeds the caps or memory runs out. Keeps resolution and type; drops alpha
    // and transparency. Gives the first byte of the pixels, or null.
    uint8_t *Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imageType);
    // Makes this object a copy of `source`: size, depth, colour table, pixels (when
    // copyPixels), alpha channel (when copyAlpha), transparency, resolution, type and
    // error text. `copySelection` is accepted for compatibility; there is no selection.
    bool Copy(const CxImage &source, bool copyPixels = true, bool copySelection = true,
              bool copyAlpha = true);
    // Frees pixels, palette and alpha; keeps resolution, type and error text.
    void Clear();

    // ----- geometry and pixels -------------------------------------------------------
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    uint32_t GetBpp() const { return bpp_; }
    // Bytes per row (the DIB stride).
    uint32_t GetEffWidth() const { return stride_; }
    // Bytes of pixels: stride × height.
    size_t GetSizeOfPixels() const { return static_cast<size_t>(stride_) * height_; }
    // Row y counted from the top; null when out of range or empty.
    uint8_t *GetRow(uint32_t y);
    const uint8_t *GetRow(uint32_t y) const;
    // The colour of pixel (x, y) from the top, resolving the palette; black when outside.
    RGBQUAD GetPixelColor(uint32_t x, uint32_t y) const;
    // The palette index of pixel (x, y) for palette images; 0 otherwise or outside.
    uint8_t GetPixelIndex(uint32_t x, uint32_t y) const;
    void SetPixelIndex(uint32_t x, uint32_t y, uint8_t index);

    // ----- colour table --------------------------------------------------------------
    // Entries in the colour table: 2^bpp for palette images, 0 for 24 bits.
    uint32_t GetNumColors() const { return bpp_ <= 8 && pixels_ ? (1u << bpp_) : 0; }
    RGBQUAD *GetPalette() { return GetNumColors() ? palette_ : nullptr; }
    const RGBQUAD *GetPalette() const { return GetNumColors() ? palette_ : nullptr; }
    // Replaces entry `index`, all four bytes, when it exists; otherwise nothing.
    void SetPaletteColor(uint32_t index, RGBQUAD colour);
    RGBQUAD GetPaletteColor(uint32_t index) const;
    // Fills the table with a grey ramp (0 → black, last → white).
    void SetGrayPalette();
    // True when every entry is grey (red = green = blue) in ascending order from black.
    bool IsGrayScale() const;

    // ----- transparency and alpha ----------------------------------------------------
    // The transparent palette index, negative when there is none.
    int32_t GetTransIndex() const { return transIndex_; }
    void SetTransIndex(int32_t index) { transIndex_ = index; }
    // The transparent colour: for 24-bit images the colour shown transparent when
    // IsTransColorEnabled(), and for every image the background that AlphaStrip flattens
    // against. The reserved byte is stored as 0.
    RGBQUAD GetTransColor() const { return transColor_; }
    void SetTransColor(RGBQUAD colour);
    bool IsTransColorEnabled() const { return transColorEnabled_; }
    void EnableTransColor(bool enabled) { transColorEnabled_ = enabled; }
    // The palette's fourth bytes act as alpha values.
    bool AlphaPaletteIsEnabled() const { return alphaPalette_; }
    void AlphaPaletteEnable(bool enabled = true) { alphaPalette_ = enabled; }
    // True when drawing must look at what is underneath: a transparent index, an enabled
    // transparent colour, an alpha channel or an enabled alpha palette.
    bool IsTransparent() const;

    bool AlphaIsValid() const { return alpha_ != nullptr; }
    // Creates the alpha channel, every pixel opaque (255); true when it exists afterwards.
    bool AlphaCreate();
    void AlphaDelete();
    // Row y (from the top) of the alpha channel; null without one.
    uint8_t *AlphaGetRow(uint32_t y);
    const uint8_t *AlphaGetRow(uint32_t y) const;
    // Flattens alpha (channel, or alpha palette) against the transparent colour, leaving a
    // 24-bit image without alpha; does nothing for an image without either.
    bool AlphaStrip();

    // ----- resolution ----------------------------------------------------------------
    int32_t GetXDPI() const { return xDpi_; }
    int32_t GetYDPI() const { return yDpi_; }
    // Values below 1 are stored as 96. Setting a resolution states it.
    void SetXDPI(int32_t dpi);
    void SetYDPI(int32_t dpi);
    // False when the decoded file gave no resolution (GetXDPI() then gives the 96 dpi
    // default): writers then leave the resolution out rather than claim one.
    bool ResolutionIsStated() const { return resolutionStated_; }
    // Back to the 96 dpi default, not stated.
    void SetResolutionUnknown();
    // The resolution as the file stated it, not rounded to whole dots per inch (72.5, or
    // 203.2 for 80 pixels per centimetre): writers whose format can hold it keep it.
    // SetXDPI()/SetYDPI() set it to their whole value.
    double GetExactXDPI() const { return exactXDpi_; }
    double GetExactYDPI() const { return exactYDpi_; }
    // States the resolution; values below 0.5 count as none given for that axis.
    void SetExactResolution(double xDpi, double yDpi);

    // ----- conversions ---------------------------------------------------------------
    // Reduces the image in place to `bpp` bits per pixel by nearest colour: each pixel
    // takes the entry of `palette` (or, when null, black and white for 1 bit and a grey
    // ramp for 4 and 8 bits) nearest to it by squared RGB distance, lower index on ties.
    // No error diffusion is done whatever `errorDiffusion` says. Alpha and resolution are
    // kept. Succeeds at once when the image already has that depth.
    bool DecreaseBpp(uint32_t bpp, bool errorDiffusion, const RGBQUAD *palette = nullptr,
                     uint32_t clrImportant = 0);
    // A new GHND block holding the image as a packed DIB (40-byte header, 2^bpp colour
    // entries for palette images, rows bottom-up); null when empty or out of memory.
    HGLOBAL CopyToHandle() const;
    // Rebuilds the image from a packed DIB block, which is treated as untrusted: header
    // size, depth, compression, colour count and rows are checked against GlobalSize.
    // Fails and leaves the image empty for a null, empty or malformed block.
    bool CreateFromHANDLE(HGLOBAL dib);

    // ----- drawing (Qt) --------------------------------------------------------------
    // Draws the image with its top-left corner at (x, y), at natural size when cx or cy
    // is negative, otherwise stretched to cx × cy without smoothing. Transparent pixels
    // leave what is underneath; alpha is blended over it. Nothing for an empty image.
    bool Draw(QPainter *painter, int32_t x = 0, int32_t y = 0, int32_t cx = -1,
              int32_t cy = -1) const;
    // Draws the whole image into `target`, without smoothing and ignoring transparency.
    bool Stretch(QPainter *painter, const QRect &target) const;

  private:
    bool DecodeWithCode(const uint8_t *data, size_t size, uint32_t imageType, uint32_t frame);
    void FreePixels();

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t bpp_ = 0;
    uint32_t stride_ = 0;
    uint8_t *pixels_ = nullptr;
    RGBQUAD palette_[256] = {};
    uint8_t *alpha_ = nullptr;
    int32_t transIndex_ = -1;
    RGBQUAD transColor_ = {255, 255, 255, 0};
    bool transColorEnabled_ = false;
    bool alphaPalette_ = false;
    int32_t xDpi_ = kDefaultDpi;
    int32_t yDpi_ = kDefaultDpi;
    double exactXDpi_ = kDefaultDpi;
    double exactYDpi_ = kDefaultDpi;
    uint32_t type_ = CXIMAGE_FORMAT_UNKNOWN;
    uint32_t numFrames_ = 0;
    bool frameListCut_ = false;
    uint16_t orientation_ = 1;
    bool resolutionStated_ = false;
    uint64_t maxPixels_ = kDefaultMaxPixels;
    uint32_t refusedWidth_ = 0;
    uint32_t refusedHeight_ = 0;
    char lastError_[256] = {};
    char damageNote_[256] = {};
};

// Stride in bytes of a row of `width` pixels at `bpp` bits, rounded up to 32-bit words.
// The caller keeps width within kMaxDimension, so this cannot overflow.
inline uint32_t DibStride(uint32_t width, uint32_t bpp) {
    return static_cast<uint32_t>(((static_cast<uint64_t>(width) * bpp + 31) >> 5) << 2);
}

#endif
