// The error texts of the GIF decoder: giflib's own wherever it has one.
#ifndef TRIMORA_IMAGING_GIF_TEXTS_H
#define TRIMORA_IMAGING_GIF_TEXTS_H

#include <gif_lib.h>

namespace imaging {

inline constexpr const char *kGifCorruptText = "Corrupted GIF file";
inline constexpr const char *kGifPlainTextText = "GIF plain text blocks are not supported";

// giflib's description of its error code, or a general text for codes it does not name.
inline const char *GifErrorText(int code) {
    const char *text = GifErrorString(code);
    return text != nullptr && text[0] != '\0' ? text : kGifCorruptText;
}

} // namespace imaging

#endif
