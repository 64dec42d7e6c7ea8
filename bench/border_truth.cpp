// Scores a cleaned page against the border mask it was drawn with (scripts/make-sample
// --bands): how many of the border's dark pixels are left, and how many dark pixels of the
// page's content (everything dark that is not border) were lost.
//
//     border_truth PAGE MASK CLEANED [MISTAKES.png]
//
// prints one line: name, border left (pixels and %), content lost. MISTAKES.png, when
// given, shows where: content kept in grey, content lost in red, border left in blue.
#include <algorithm>
#include <cstdio>
#include <string>

#include "image_writer.h"
#include "ximage.h"

namespace {

bool IsDark(const CxImage &image, uint32_t x, uint32_t y) {
    RGBQUAD c = image.GetPixelColor(x, y);
    return c.rgbRed + c.rgbGreen + c.rgbBlue < 383;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: border_truth PAGE MASK CLEANED [MISTAKES.png]\n");
        return 2;
    }
    CxImage page, mask, cleaned;
    for (auto [image, path] : {std::pair{&page, argv[1]}, {&mask, argv[2]}, {&cleaned, argv[3]}})
        if (!image->Load(path, CXIMAGE_FORMAT_UNKNOWN)) {
            std::fprintf(stderr, "border_truth: %s: %s\n", path, image->GetLastError());
            return 1;
        }
    const uint32_t width = page.GetWidth(), height = page.GetHeight();
    if (mask.GetWidth() != width || cleaned.GetWidth() != width || mask.GetHeight() != height ||
        cleaned.GetHeight() != height) {
        std::fprintf(stderr, "border_truth: the three pictures differ in size\n");
        return 1;
    }
    CxImage mistakes;
    if (argc == 5) {
        if (!mistakes.Create(width, height, 24, CXIMAGE_FORMAT_PNG)) {
            std::fprintf(stderr, "border_truth: %s\n", mistakes.GetLastError());
            return 1;
        }
        for (uint32_t y = 0; y < height; ++y)
            std::fill_n(mistakes.GetRow(y), 3 * width, uint8_t{255});
    }
    auto mark = [&](uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
        if (argc == 5) {
            uint8_t *pixel = mistakes.GetRow(y) + 3 * x; // B, G, R
            pixel[0] = b;
            pixel[1] = g;
            pixel[2] = r;
        }
    };
    unsigned long long border = 0, borderLeft = 0, content = 0, contentLost = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (!IsDark(page, x, y))
                continue;
            const bool kept = IsDark(cleaned, x, y);
            if (IsDark(mask, x, y)) {
                ++border;
                borderLeft += kept;
                if (kept)
                    mark(x, y, 0, 0, 255);
            } else {
                ++content;
                contentLost += !kept;
                if (kept)
                    mark(x, y, 160, 160, 160);
                else
                    mark(x, y, 255, 0, 0);
            }
        }
    std::printf("%-40s border left %8llu of %9llu (%6.3f %%)   content lost %6llu of %8llu\n",
                argv[3], borderLeft, border, border ? 100.0 * borderLeft / border : 0.0,
                contentLost, content);
    std::string error;
    if (argc == 5 && !imaging::SaveImage(mistakes, argv[4], error)) {
        std::fprintf(stderr, "border_truth: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
