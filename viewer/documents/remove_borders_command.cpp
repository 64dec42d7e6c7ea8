// The border-removal command's steps; see remove_borders_command.h.
#include "remove_borders_command.h"

#include "trimora.h"

namespace {

RemoveBordersFailure FailureOf(int32_t runResult, bool hadDib, const CxImage &source,
                               const CxImage &image) {
    if (image.IsValid() && image.GetHeight() != 0)
        return RemoveBordersFailure::None;
    switch (runResult) {
    case TR_OK:
        return RemoveBordersFailure::NoResult;
    case TR_REFUSED:
        // A null DIB is refused too: for an image with pixels that means no block could
        // be had.
        return hadDib || !source.IsValid() ? RemoveBordersFailure::Refused
                                           : RemoveBordersFailure::OutOfMemory;
    default: // TR_OUT_OF_MEMORY, and TR_NULL_CONTEXT: TR_Init only fails for want of memory
        return RemoveBordersFailure::OutOfMemory;
    }
}

// The library's DIB states no resolution, so the result would fall back to 96 dpi and
// print a 300-dpi page about three times too large: it takes its source's instead. A
// source whose file stated none passes that on too.
void CarrySourceResolution(const CxImage &source, CxImage &result) {
    if (!result.IsValid() || !source.ResolutionIsStated())
        return;
    result.SetXDPI(source.GetXDPI());
    result.SetYDPI(source.GetYDPI());
}

} // namespace

RemoveBordersOutcome RemoveBorders(const CxImage &source) {
    RemoveBordersOutcome outcome;
    // The empty image the result is rebuilt into is made before anything that must be
    // freed, so that running out of memory for it cannot strand a block or the context.
    outcome.image = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    TR_Context *context = TR_Init();
    HGLOBAL dib = source.CopyToHandle();
    const bool hadDib = dib != nullptr;
    outcome.runResult = TR_Run(context, dib, 0);
    // The library never frees the input and no longer needs it after the run.
    if (dib != nullptr)
        GlobalFree(dib);
    HGLOBAL result = TR_GetRemoveBordersImage(context);
    outcome.image->CreateFromHANDLE(result);
    TR_DestroyRemoveBordersImage(result);
    CarrySourceResolution(source, *outcome.image);
    TR_Done(context);
    outcome.failure = FailureOf(outcome.runResult, hadDib, source, *outcome.image);
    return outcome;
}

std::string RemoveBordersFailureText(RemoveBordersFailure failure) {
    switch (failure) {
    case RemoveBordersFailure::None:
        return {};
    case RemoveBordersFailure::OutOfMemory:
        return "Not enough memory to remove the borders of this image.";
    case RemoveBordersFailure::Refused:
        return "The border-removal library refused this image: it takes black-and-white "
               "images only.";
    case RemoveBordersFailure::NoResult:
        return "The border-removal library's result could not be read back as an image.";
    }
    return {};
}
