/* Trimora: removes the dark bands that scanning leaves along the edges of a 1-bit page.
 *
 * A caller hands TR_Run a packed DIB (a 40-byte BITMAPINFOHEADER, a two-entry colour
 * table and the pixel rows, in one block from globalmem.h) and gets back a new packed DIB
 * with the same size whose edge bands are cleared:
 *
 *     TR_Context *ctx = TR_Init();
 *     if (TR_Run(ctx, dib, 0) == TR_OK) {
 *         HGLOBAL result = TR_GetRemoveBordersImage(ctx);
 *         ... use result ...
 *         TR_DestroyRemoveBordersImage(result);
 *     }
 *     TR_Done(ctx);
 *
 * The input block stays the caller's and is never changed. The result block belongs to
 * the caller from the moment TR_Run returns TR_OK and is freed with
 * TR_DestroyRemoveBordersImage, before or after TR_Done. The library has no global state:
 * contexts are independent, but calls on one context must not overlap. */
#ifndef TRIMORA_H
#define TRIMORA_H

#include <stdint.h>

#include "globalmem.h"

#if defined(TRIMORA_BUILDING)
#define TRIMORA_API __attribute__((visibility("default")))
#else
#define TRIMORA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of TR_Run. */
#define TR_OK 0              /* the context holds the result DIB */
#define TR_OUT_OF_MEMORY 1   /* no memory for the working copy or the result DIB */
#define TR_REFUSED 2         /* the DIB was refused (see TR_Run) */
#define TR_NULL_CONTEXT (-1) /* the context is null */

typedef struct TR_Context TR_Context;

/* A new, empty context; null when no memory is left. */
TRIMORA_API TR_Context *TR_Init(void);

/* Frees the context and the image record it holds. Result DIBs it gave out are not
 * freed: they are the caller's. Null is accepted and ignored. */
TRIMORA_API void TR_Done(TR_Context *context);

/* Clears the borders of the 1-bit packed DIB `dib`. The DIB is refused (TR_REFUSED) when
 * its biClrUsed is not 2, when the block cannot be locked, when it is shorter than its
 * header, colour table and rows need, when its size overflows, or when there is no memory
 * to copy it. A top-down DIB (negative biHeight) gives a top-down result, so the picture
 * keeps its orientation. `ignored` is not used. Whatever the result, the caller still
 * calls TR_Done. */
TRIMORA_API int32_t TR_Run(TR_Context *context, HGLOBAL dib, int32_t ignored);

/* The result DIB of the last successful run; null before one and after a failed run.
 * The handle does not change hands: calling twice gives the same block, freed once. */
TRIMORA_API HGLOBAL TR_GetRemoveBordersImage(TR_Context *context);

/* Frees a packed DIB block. Null when it was freed (or the handle was null); the handle
 * itself when the block could not be freed. */
TRIMORA_API HGLOBAL TR_DestroyRemoveBordersImage(HGLOBAL dib);

#ifdef __cplusplus
}
#endif

#endif
