// Prints the tilt of the text lines of each image named, as Leptonica's plain measure
// (pixFindSkew) finds it, and as the same sweep and search find it on the page at its full
// size: "FILE ANGLE CONFIDENCE FULL-SIZE-ANGLE", in degrees. pixFindSkew looks at the page
// at a quarter and a half of its size, which on a page under about 1000 pixels wide (a
// 100 dpi scan) leaves it steps of 1/64 degree and errors of a tenth. Grey and colour
// images are measured in black and white at the midpoint of the grey levels. For
// bench/deskew, which measures the tilt left on cleaned pages.
#include <cstdio>

#include <leptonica/allheaders.h>

int main(int argc, char **argv) {
    setMsgSeverity(L_SEVERITY_NONE);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        PIX *pix = pixRead(argv[i]);
        PIX *binary = pix ? pixConvertTo1(pix, 128) : nullptr;
        l_float32 angle = 0, confidence = 0, fine = 0, fineConfidence = 0;
        if (binary == nullptr || pixFindSkew(binary, &angle, &confidence) != 0 ||
            pixFindSkewSweepAndSearch(binary, &fine, &fineConfidence, 1, 1, 7, 1, 0.01) != 0) {
            std::fprintf(stderr, "measure_skew: cannot measure %s\n", argv[i]);
            status = 1;
        } else {
            std::printf("%s %.3f %.2f %.3f\n", argv[i], angle, confidence, fine);
        }
        pixDestroy(&binary);
        pixDestroy(&pix);
    }
    return status;
}
