// The border-removal command's work, apart from its window: a packed DIB of the image,
// one run of the Trimora library with a context of its own, and a new image rebuilt from
// the library's result. Every block and context made on the way is freed before it
// returns, whatever happened.
#ifndef TRIMORA_VIEWER_REMOVE_BORDERS_COMMAND_H
#define TRIMORA_VIEWER_REMOVE_BORDERS_COMMAND_H

#include <cstdint>
#include <memory>
#include <string>

#include "ximage.h"

// Title of the result document.
inline constexpr const char *kRemoveBordersTitle = "Remove borders image";

// Why a run gave no picture.
enum class RemoveBordersFailure {
    None,        // the image holds the result
    OutOfMemory, // no context, no block for the DIB, or the library ran out of memory
    Refused,     // the library refused the DIB (not a two-colour image, inconsistent sizes)
    NoResult,    // the library's result could not be rebuilt into an image
};

struct RemoveBordersOutcome {
    // Always an object; its height is 0 when nothing was produced.
    std::unique_ptr<CxImage> image;
    // What TR_Run gave: TR_OK, TR_OUT_OF_MEMORY, TR_REFUSED or TR_NULL_CONTEXT.
    int32_t runResult = 0;
    RemoveBordersFailure failure = RemoveBordersFailure::None;
};

// Passes `source` through the library: TR_Init, CopyToHandle, TR_Run, GlobalFree of the
// DIB, TR_GetRemoveBordersImage, CreateFromHANDLE into a new image,
// TR_DestroyRemoveBordersImage, TR_Done. The result takes the source's resolution, which
// the library's DIB does not carry. `source` is only read.
RemoveBordersOutcome RemoveBorders(const CxImage &source);

// A sentence for the user saying why no result window opened; empty for success.
std::string RemoveBordersFailureText(RemoveBordersFailure failure);

#endif
