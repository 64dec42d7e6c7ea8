/* An outside program built only against the installed headers and libraries: it makes a
 * packed DIB of a page dark all over, removes the borders, checks the result and frees every
 * block and the context. Exit status 0 when all went as documented. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <trimora.h>

enum { kWidth = 64, kHeight = 48, kStride = 8 };

int main(void) {
    HGLOBAL dib = GlobalAlloc(GHND, 48 + kStride * kHeight);
    unsigned char *bytes = GlobalLock(dib);
    if (bytes == NULL)
        return 10;
    bytes[0] = 40;
    bytes[4] = kWidth;
    bytes[8] = kHeight;
    bytes[12] = 1;
    bytes[14] = 1;
    bytes[32] = 2;
    bytes[40] = bytes[41] = bytes[42] = 255;     /* white, black */
    memset(bytes + 48, 0xFF, kStride * kHeight); /* dark all over: all of it is border */
    GlobalUnlock(dib);

    TR_Context *context = TR_Init();
    int32_t code = TR_Run(context, dib, 0);
    HGLOBAL result = TR_GetRemoveBordersImage(context);
    int status = 0;
    if (code != TR_OK || result == NULL) {
        fprintf(stderr, "outside_caller: TR_Run gave %d\n", (int)code);
        status = 11;
    } else {
        const unsigned char *out = GlobalLock(result);
        size_t dark = 0;
        for (size_t i = 48; out != NULL && i < GlobalSize(result); ++i)
            dark += out[i] != 0;
        if (out == NULL || GlobalSize(result) != 48 + kStride * kHeight || dark != 0) {
            fprintf(stderr, "outside_caller: unexpected result block\n");
            status = 12;
        }
        GlobalUnlock(result);
    }
    if (TR_DestroyRemoveBordersImage(result) != NULL)
        status = 13;
    TR_Done(context);
    if (GlobalFree(dib) != NULL)
        status = 14;
    if (status == 0)
        printf("outside_caller: borders removed\n");
    return status;
}
