/* Handle-addressed memory blocks: the exchange medium for packed DIBs between the
 * border-removal library, its callers and the imaging layer. A block allocated on one
 * side may be locked, sized and freed on any other, since every side links this one
 * library. Plain C linkage so that C callers can use it too. */
#ifndef TRIMORA_GLOBALMEM_H
#define TRIMORA_GLOBALMEM_H

#include <stddef.h>

#if defined(GLOBALMEM_BUILDING)
#define GLOBALMEM_API __attribute__((visibility("default")))
#else
#define GLOBALMEM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An opaque handle naming one block; null names none. */
typedef struct GlobalMemBlock *HGLOBAL;

/* Flags of GlobalAlloc. Every block is movable in the sense that callers reach its
 * bytes only through GlobalLock; GMEM_ZEROINIT asks for zero-filled bytes. */
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

/* Allocates a block of `bytes` bytes (0 is allowed). Null when memory runs out or the
 * flags hold bits other than the two above. */
GLOBALMEM_API HGLOBAL GlobalAlloc(unsigned flags, size_t bytes);

/* Gives the block's first byte and counts one more lock; null for a null, freed or
 * foreign handle. */
GLOBALMEM_API void *GlobalLock(HGLOBAL block);

/* Counts one lock less. Nonzero while the block is still locked afterwards, 0 once it
 * is unlocked (or for an invalid handle, or a block that was not locked). */
GLOBALMEM_API int GlobalUnlock(HGLOBAL block);

/* Frees the block. Null on success; the handle itself when it cannot be freed (an
 * invalid or already freed handle). A null handle frees nothing and gives null. */
GLOBALMEM_API HGLOBAL GlobalFree(HGLOBAL block);

/* The size asked for at allocation; 0 for a null or invalid handle. */
GLOBALMEM_API size_t GlobalSize(HGLOBAL block);

#ifdef __cplusplus
}
#endif

#endif
