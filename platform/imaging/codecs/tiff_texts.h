// The error texts of the TIFF decoder, as the user reads them.
#ifndef TRIMORA_IMAGING_TIFF_TEXTS_H
#define TRIMORA_IMAGING_TIFF_TEXTS_H

namespace imaging {

// Each text is a pointer to a string literal with static storage, so a decoder can hand one out as
// its error result and the caller can keep it for as long as the program runs, without copying or
// freeing it.
inline constexpr const char *kTiffOpenText = "Error encountered while opening TIFF file";
inline constexpr const char *kTiffNoPageText = "Error: page not present in TIFF file";
inline constexpr const char *kTiffCorruptText = "Corrupted TIFF file!";
inline constexpr const char *kTiffCorruptTiledText = "Corrupted tiled TIFF file!";
inline constexpr const char *kTiffCreateText = "CxImageTIF can't create image";
inline constexpr const char *kTiffNoMemoryText = "CxImageTIF can't allocate memory";
inline constexpr const char *kTiffNoRasterText = "No space for raster buffer";
inline constexpr const char *kTiffNoPaletteText = "Unable to allocate TIFF palette";

} // namespace imaging

#endif
