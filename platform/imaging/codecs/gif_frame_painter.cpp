// Decodes a GIF image line by line with giflib and draws it onto the screen-sized image:
// de-interlacing, clipping to the screen, colour-table checks and transparency.
#include "gif_frame_painter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gif_texts.h"

namespace imaging::gifframe {
namespace {

uint32_t DepthForColours(int colours) {
    if (colours <= 2)
        return 1;
    return colours <= 16 ? 4 : 8;
}

// Reads and drops the rest of the image's data blocks, so that the walk can go on.
bool SkipRemainingData(GifFileType *gif) {
    GifByteType *block = nullptr;
    do {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    } while (block != nullptr);
    return true;
}

void FillIndex(CxImage &image, uint8_t index) {
    uint8_t byte = index;
    if (image.GetBpp() == 1)
        byte = index ? 0xFF : 0x00;
    else if (image.GetBpp() == 4)
        byte = static_cast<uint8_t>(index << 4 | index);
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        std::memset(image.GetRow(y), byte, image.GetEffWidth());
}

// The row of the image that the n-th line of the data stream holds.
class RowOrder {
  public:
    RowOrder(bool interlaced, uint32_t height) : interlaced_(interlaced), height_(height) {}
    uint32_t Next() {
        if (!interlaced_)
            return row_++;
        static constexpr uint32_t kStart[] = {0, 4, 2, 1};
        static constexpr uint32_t kStep[] = {8, 8, 4, 2};
        while (pass_ < 4 && row_ >= height_) {
            ++pass_;
            row_ = pass_ < 4 ? kStart[pass_] : height_;
        }
        uint32_t row = row_;
        row_ += pass_ < 4 ? kStep[pass_] : 1;
        return row;
    }

  private:
    bool interlaced_;
    uint32_t height_;
    uint32_t pass_ = 0;
    uint32_t row_ = 0;
};

// An alpha channel with every pixel transparent, for drawing opaque pixels into.
bool ClearAlpha(CxImage &image) {
    if (!image.AlphaCreate())
        return false;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        std::memset(image.AlphaGetRow(y), 0, image.GetWidth());
    return true;
}

// After the data ended early on an image that covers the screen: the rows it never
// reached become transparent.
bool HideMissingRows(CxImage &image, const std::vector<bool> &rowDone, uint32_t top) {
    if (!image.AlphaCreate())
        return false;
    for (uint32_t y = top; y < image.GetHeight(); ++y)
        if (y - top >= rowDone.size() || !rowDone[y - top])
            std::memset(image.AlphaGetRow(y), 0, image.GetWidth());
    return true;
}

bool Fail(CxImage &image, const char *text) {
    image.SetLastError(text);
    return false;
}

} // namespace

bool PaintEmptyScreen(GifFileType *gif, CxImage &image) {
    if (!image.Create(static_cast<uint32_t>(gif->SWidth), static_cast<uint32_t>(gif->SHeight), 1,
                      CXIMAGE_FORMAT_GIF))
        return false;
    if (!ClearAlpha(image))
        return Fail(image, GifErrorText(D_GIF_ERR_NOT_ENOUGH_MEM));
    return true;
}

bool PaintImage(GifFileType *gif, int transparentIndex, CxImage &image) {
    const GifImageDesc &desc = gif->Image;
    const ColorMapObject *map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    int colours = map != nullptr ? std::clamp(map->ColorCount, 1, 256) : 256;
    uint32_t screenWidth = static_cast<uint32_t>(gif->SWidth);
    uint32_t screenHeight = static_cast<uint32_t>(gif->SHeight);
    if (!image.Create(screenWidth, screenHeight, DepthForColours(colours), CXIMAGE_FORMAT_GIF))
        return false;
    // A file without any colour table shows its indices as greys.
    for (uint32_t i = 0; map != nullptr && i < image.GetNumColors(); ++i) {
        GifColorType c = i < static_cast<uint32_t>(colours) ? map->Colors[i] : GifColorType{};
        image.SetPaletteColor(i, MakeRGBQuad(c.Red, c.Green, c.Blue));
    }

    uint32_t left = static_cast<uint32_t>(std::max(desc.Left, 0));
    uint32_t top = static_cast<uint32_t>(std::max(desc.Top, 0));
    uint32_t width = static_cast<uint32_t>(std::max(desc.Width, 0));
    uint32_t height = static_cast<uint32_t>(std::max(desc.Height, 0));
    bool transparent = transparentIndex >= 0 && transparentIndex < colours;
    bool coversScreen =
        left == 0 && top == 0 && uint64_t{width} >= screenWidth && uint64_t{height} >= screenHeight;
    // Where the image leaves the screen uncovered, the screen shows through: the
    // transparent index where there is one, otherwise an alpha channel.
    if (transparent) {
        image.SetTransIndex(transparentIndex);
        FillIndex(image, static_cast<uint8_t>(transparentIndex));
    } else if (!coversScreen && !ClearAlpha(image)) {
        return Fail(image, GifErrorText(D_GIF_ERR_NOT_ENOUGH_MEM));
    }

    std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[width + 1]);
    std::vector<bool> rowDone;
    if (!line)
        return Fail(image, GifErrorText(D_GIF_ERR_NOT_ENOUGH_MEM));
    RowOrder order(desc.Interlace, height);
    uint32_t visibleColumns = left < screenWidth ? std::min(width, screenWidth - left) : 0;
    for (uint32_t n = 0; n < height; ++n) {
        if (DGifGetLine(gif, line.get(), static_cast<int>(width)) == GIF_ERROR) {
            // Codes that make no sense mean the image cannot be trusted at all; data that
            // merely ends early leaves the rest of the image transparent.
            if (gif->Error == D_GIF_ERR_IMAGE_DEFECT || gif->Error == D_GIF_ERR_DATA_TOO_BIG)
                return Fail(image, GifErrorText(gif->Error));
            if (!transparent && !image.AlphaIsValid() && !HideMissingRows(image, rowDone, top))
                return Fail(image, GifErrorText(D_GIF_ERR_NOT_ENOUGH_MEM));
            return true;
        }
        uint32_t row = order.Next();
        uint32_t y = top + row;
        if (y >= screenHeight) {
            // Rows below the screen are never shown; without interlacing none follow.
            if (!desc.Interlace) {
                SkipRemainingData(gif);
                return true;
            }
            continue;
        }
        uint8_t *alphaRow = image.AlphaGetRow(y);
        for (uint32_t x = 0; x < visibleColumns; ++x) {
            if (line[x] >= colours)
                return Fail(image, GifErrorText(D_GIF_ERR_IMAGE_DEFECT));
            image.SetPixelIndex(left + x, y, line[x]);
            if (alphaRow)
                alphaRow[left + x] = 255;
        }
        if (rowDone.size() <= row)
            rowDone.resize(std::min(height, screenHeight), false);
        rowDone[row] = true;
    }
    return true;
}

} // namespace imaging::gifframe
