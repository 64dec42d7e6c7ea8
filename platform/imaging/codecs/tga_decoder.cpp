// Decodes Truevision TGA files (image types 1, 2, 3 and their run-length forms 9, 10, 11):
// the header is checked, the image ID skipped, the colour map read, and each stored row is
// converted and placed according to the origin corner (bottom-left unless the descriptor
// says top or right). A TGA 2.0 footer or extension area after the pixels is left alone;
// the file gives no resolution, so it stays at 96 dots per inch.
#include <algorithm>
#include <vector>

#include "codecs.h"
#include "tga_format.h"
#include "tga_pixel_reader.h"
#include "tga_rows.h"

namespace imaging {
namespace {

// Mirrors a row of `width` pixels of `bytes` bytes each, for right-to-left files.
void MirrorRow(uint8_t *row, uint32_t width, uint32_t bytes) {
    for (uint32_t left = 0, right = width - 1; left < right; ++left, --right)
        std::swap_ranges(row + size_t{left} * bytes, row + size_t{left + 1} * bytes,
                         row + size_t{right} * bytes);
}

bool AllZero(const CxImage &image) {
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        const uint8_t *row = image.AlphaGetRow(y);
        if (std::any_of(row, row + image.GetWidth(), [](uint8_t a) { return a != 0; }))
            return false;
    }
    return true;
}

bool Fail(CxImage &image, const char *text) {
    image.SetLastError(text);
    return false;
}

} // namespace

bool DecodeTga(CxImage &image, const uint8_t *data, size_t size, uint32_t) {
    tga::Header header;
    if (const char *problem = tga::ReadHeader(data, size, header))
        return Fail(image, problem);

    const tga::RowWriter writer(header, data);
    const uint32_t width = header.width;
    const uint32_t height = header.height;
    // Create leaves its own text (the size limit, most likely) when it fails.
    if (image.Create(width, height, writer.Depth(), CXIMAGE_FORMAT_TGA) == nullptr)
        return false;
    if (writer.Depth() == 8)
        writer.FillPalette(image);
    const bool alpha = writer.NeedsAlphaPlane();
    if (alpha && !image.AlphaCreate())
        return Fail(image, tga::kCreateFailedText);

    std::vector<uint8_t> stored(size_t{width} * header.pixelBytes);
    tga::PixelReader reader(data, size, header.pixelOffset, header.pixelBytes, header.runLength);
    for (uint32_t r = 0; r < height; ++r) {
        if (!reader.ReadRow(stored.data(), width))
            return Fail(image, tga::kCorruptedText);
        const uint32_t y = header.topToBottom ? r : height - 1 - r;
        uint8_t *row = image.GetRow(y);
        uint8_t *alphaRow = alpha ? image.AlphaGetRow(y) : nullptr;
        writer.WriteRow(stored.data(), row, alphaRow);
        if (header.rightToLeft) {
            MirrorRow(row, width, writer.Depth() / 8);
            if (alphaRow != nullptr)
                MirrorRow(alphaRow, width, 1);
        }
    }
    // A packet that reaches past the last pixel means the counts are wrong.
    if (reader.PacketPending())
        return Fail(image, tga::kCorruptedText);
    // Writers that fill the attribute bits in without storing any alpha leave every pixel
    // at zero: such a picture is meant to be seen, not to vanish.
    if (alpha && AllZero(image))
        image.AlphaDelete();
    return true;
}

} // namespace imaging
