// Decodes ZSoft PCX files: the header is checked, the scanlines decoded (run-length or
// stored) one after another, each turned into an image row, and the colours taken from
// the header's 16 entries or the 256-colour palette at the end of the file. Resolution
// comes from the header when it looks like one, 96 dots per inch otherwise.
#include <vector>

#include "codecs.h"
#include "pcx_format.h"
#include "pcx_rows.h"
#include "pcx_scanline_reader.h"

namespace imaging {

bool DecodePcx(CxImage &image, const uint8_t *data, size_t size, uint32_t) {
    pcx::Header header;
    if (const char *problem = pcx::ReadHeader(data, size, header)) {
        image.SetLastError(problem);
        return false;
    }
    // Create leaves its own text (the size limit, most likely) when it fails.
    if (image.Create(header.width, header.height, pcx::OutputDepth(header), CXIMAGE_FORMAT_PCX) ==
        nullptr)
        return false;
    const bool alpha = pcx::HasAlphaPlane(header);
    if (alpha && !image.AlphaCreate()) {
        image.SetLastError(kCreateNoMemoryText);
        return false;
    }
    pcx::FillPalette(image, header, data, size);

    std::vector<uint8_t> line(header.scanlineBytes);
    pcx::ScanlineReader reader(data, pcx::kHeaderSize, header.pixelEnd, header.encoding == 1,
                               uint64_t{header.height} * header.scanlineBytes);
    for (uint32_t y = 0; y < header.height; ++y) {
        if (const char *problem = reader.ReadLine(line.data(), line.size())) {
            image.SetLastError(problem);
            return false;
        }
        pcx::ConvertScanline(header, line.data(), image.GetRow(y),
                             alpha ? image.AlphaGetRow(y) : nullptr);
    }
    const bool plausible = pcx::ResolutionIsPlausible(header);
    image.SetXDPI(plausible ? header.hDpi : 0);
    image.SetYDPI(plausible ? header.vDpi : 0);
    return true;
}

} // namespace imaging
