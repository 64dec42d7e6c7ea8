// The caption of the removed-pixel picture; see picture_caption.h.
#include "picture_caption.h"

#include <algorithm>
#include <memory>

#include <leptonica/allheaders.h>

#include "pix_bridge.h"

namespace cleaning {

namespace {

// Leptonica's smallest font: about 12 pixels a line, so that a caption of two lines
// covers little of a picture 600 pixels wide.
constexpr l_int32 kFontSize = 4;
constexpr int kMargin = 3;

struct BmfDeleter {
    void operator()(L_BMF *bmf) const { bmfDestroy(&bmf); }
};

} // namespace

bool CaptionPicture(CxImage &picture, const std::vector<std::string> &lines) {
    if (!picture.IsValid() || picture.GetBpp() != 24)
        return false;
    if (lines.empty())
        return true;
    SilenceLeptonica();
    // Without a folder Leptonica draws the font from the bitmaps compiled into it.
    std::unique_ptr<L_BMF, BmfDeleter> font(bmfCreate(nullptr, kFontSize));
    if (!font)
        return false;
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const int lineHeight = font->lineheight + font->vertlinesep;
    PixPtr text(pixCreate(width, height, 1));
    if (!text)
        return false;
    int textWidth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        l_int32 drawn = 0, overflow = 0;
        const int baseline = kMargin + static_cast<int>(i) * lineHeight + font->baseline1;
        pixSetTextline(text.get(), font.get(), lines[i].c_str(), 1, kMargin, baseline, &drawn,
                       &overflow);
        textWidth = std::max(textWidth, drawn);
    }
    // White under the text, so that it reads over a dark band too.
    const int boxRight = std::min(width, textWidth + 2 * kMargin);
    const int boxBottom =
        std::min(height, static_cast<int>(lines.size()) * lineHeight + 2 * kMargin);
    for (int y = 0; y < boxBottom; ++y) {
        uint8_t *row = picture.GetRow(static_cast<uint32_t>(y));
        std::fill(row, row + 3 * boxRight, uint8_t{255});
    }
    for (int y = 0; y < boxBottom; ++y) {
        uint8_t *row = picture.GetRow(static_cast<uint32_t>(y));
        for (int x = 0; x < boxRight; ++x) {
            l_uint32 bit = 0;
            pixGetPixel(text.get(), x, y, &bit);
            if (bit) {
                row[3 * x] = 160; // blue, green, red: dark blue
                row[3 * x + 1] = 40;
                row[3 * x + 2] = 0;
            }
        }
    }
    return true;
}

} // namespace cleaning
