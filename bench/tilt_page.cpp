// Makes tilted and turned copies of a page for the straightening measures (bench/deskew,
// bench/orientation, bench/ocr-turning): `tilt_page IN OUTSTEM TURN...` writes
// OUTSTEM@TURN.png for each TURN, a number of degrees (the page turned clockwise about its
// centre, same size, white brought in; grey and colour by area mapping, 1 bit by
// shearing) or q1, q2, q3 (one to three clockwise quarter turns, lossless). Leptonica does
// in a fraction of a second what ImageMagick's -distort takes seconds for on a 300 dpi page.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <leptonica/allheaders.h>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: tilt_page IN OUTSTEM TURN...\n");
        return 2;
    }
    setMsgSeverity(L_SEVERITY_NONE);
    PIX *read = pixRead(argv[1]);
    // Colour maps and odd depths are spread out first, as a scanner's output would be.
    PIX *page = read == nullptr          ? nullptr
                : pixGetDepth(read) == 1 ? pixClone(read)
                : pixGetColormap(read) != nullptr
                    ? pixRemoveColormap(read, REMOVE_CMAP_BASED_ON_SRC)
                    : pixConvertTo8Or32(read, L_CLONE, 0);
    if (page == nullptr) {
        std::fprintf(stderr, "tilt_page: cannot read %s\n", argv[1]);
        return 1;
    }
    if (pixGetDepth(page) != 1 && pixGetDepth(page) != 8 && pixGetDepth(page) != 32) {
        PIX *spread = pixConvertTo32(page);
        pixDestroy(&page);
        page = spread;
    }
    int status = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string turn = argv[i];
        PIX *out = nullptr;
        if (turn.size() == 2 && turn[0] == 'q')
            out = pixRotateOrth(page, turn[1] - '0');
        else
            out = pixRotate(
                page, static_cast<l_float32>(std::atof(turn.c_str()) * 3.14159265358979 / 180),
                pixGetDepth(page) == 1 ? L_ROTATE_SHEAR : L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0,
                0);
        const std::string path = std::string(argv[2]) + "@" + turn + ".png";
        if (out == nullptr || pixWrite(path.c_str(), out, IFF_PNG) != 0) {
            std::fprintf(stderr, "tilt_page: cannot write %s\n", path.c_str());
            status = 1;
        }
        pixDestroy(&out);
    }
    pixDestroy(&page);
    pixDestroy(&read);
    return status;
}
