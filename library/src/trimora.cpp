// The five exports and the context they share. A context owns only the image record of
// its last run; the input DIB stays the caller's, and a result DIB becomes the caller's
// the moment TR_Run succeeds.
#include "trimora.h"

#include <cstdlib>

#include "bit_image.h"
#include "peel_borders.h"

struct TR_Context {
    HGLOBAL sourceDib;     // borrowed, never read after its run nor freed
    TR_BitImage *bitImage; // owned
    HGLOBAL resultDib;     // the caller's block; kept only to hand out its handle
};

namespace {

void ReleaseRun(TR_Context *context) {
    FreeBitImage(context->bitImage);
    context->sourceDib = nullptr;
    context->bitImage = nullptr;
    context->resultDib = nullptr;
}

} // namespace

extern "C" {

TR_Context *TR_Init(void) {
    return static_cast<TR_Context *>(std::calloc(1, sizeof(TR_Context)));
}

void TR_Done(TR_Context *context) {
    if (context == nullptr)
        return;
    FreeBitImage(context->bitImage);
    std::free(context);
}

int32_t TR_Run(TR_Context *context, HGLOBAL dib, int32_t /*ignored*/) {
    if (context == nullptr)
        return TR_NULL_CONTEXT;
    // An earlier result is the caller's now and stays alive; only the record goes.
    ReleaseRun(context);

    TR_BitImage *image = ReadPackedDib(dib);
    if (image == nullptr)
        return TR_REFUSED;
    context->sourceDib = dib;
    context->bitImage = image;

    TR_WorkingCopy copy = MakeWorkingCopy(image);
    if (copy.bits == nullptr) {
        ReleaseRun(context);
        return TR_OUT_OF_MEMORY;
    }
    PeelBorders(&copy);
    StoreWorkingCopy(image, &copy);

    // On failure the record stays until TR_Done or the next run.
    HGLOBAL result = WritePackedDib(image);
    if (result == nullptr)
        return TR_OUT_OF_MEMORY;
    context->resultDib = result;
    return TR_OK;
}

HGLOBAL TR_GetRemoveBordersImage(TR_Context *context) {
    return context == nullptr ? nullptr : context->resultDib;
}

HGLOBAL TR_DestroyRemoveBordersImage(HGLOBAL dib) {
    if (dib == nullptr)
        return nullptr;
    return GlobalFree(dib);
}

} // extern "C"
