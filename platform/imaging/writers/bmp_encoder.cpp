// BMP files: the 14-byte file header followed by the same packed DIB that the image gives
// to the border library (info header, colour table, bottom-up rows), with the image's
// resolution, or none (0 pixels per metre) when its source stated none.
#include <cerrno>
#include <cstring>

#include "encoders.h"
#include "globalmem.h"

namespace imaging {

bool EncodeBmp(const CxImage &image, FILE *file, std::string &error) {
    HGLOBAL dib = image.CopyToHandle();
    if (dib == nullptr) {
        error = "out of memory";
        return false;
    }
    const size_t size = GlobalSize(dib);
    const auto *bytes = static_cast<const uint8_t *>(GlobalLock(dib));
    const uint32_t colours = image.GetNumColors();
    const uint64_t fileSize = 14 + static_cast<uint64_t>(size);
    bool ok = bytes != nullptr && fileSize <= UINT32_MAX;
    if (ok) {
        uint8_t header[14] = {'B', 'M'};
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put32(2, static_cast<uint32_t>(fileSize));
        put32(10, 14 + 40 + colours * 4);
        // The DIB always carries a resolution (96 dpi when none is known); a file must not
        // claim one its source never stated.
        uint8_t info[40] = {};
        const size_t infoSize = size < sizeof info ? size : sizeof info;
        std::memcpy(info, bytes, infoSize);
        if (!image.ResolutionIsStated() && infoSize == sizeof info)
            std::memset(info + 24, 0, 8); // biXPelsPerMeter, biYPelsPerMeter
        ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
             std::fwrite(info, 1, infoSize, file) == infoSize &&
             std::fwrite(bytes + infoSize, 1, size - infoSize, file) == size - infoSize;
        if (!ok)
            error = std::string("cannot write: ") + std::strerror(errno);
    } else {
        error = "the image is too large for a BMP file";
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
    return ok;
}

} // namespace imaging
