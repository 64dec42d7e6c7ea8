// Shared by the fuzz targets that write an image and read it back: an encoder run into a
// memory-backed stream, and the exact comparison of what was written with what was read.
#ifndef TRIMORA_FUZZ_ROUND_TRIP_H
#define TRIMORA_FUZZ_ROUND_TRIP_H

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ximage.h"

namespace roundtrip {

// Runs `encode` on a readable, seekable stream in memory (the encoders want a real FILE,
// as the atomic writer gives them) and gives the bytes it wrote; empty when it failed.
// An encoder that fails must say why.
inline std::vector<uint8_t> Encode(const std::function<bool(FILE *, std::string &)> &encode) {
    const int fd = memfd_create("round-trip", 0);
    FILE *file = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (file == nullptr)
        std::abort(); // the machine, not the code under test
    std::string error;
    std::vector<uint8_t> bytes;
    if (encode(file, error)) {
        std::fflush(file);
        const long end = (std::fseek(file, 0, SEEK_END), std::ftell(file));
        bytes.resize(end > 0 ? static_cast<size_t>(end) : 0);
        std::rewind(file);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            std::abort();
        if (bytes.empty())
            __builtin_trap(); // success with nothing written
    } else if (error.empty()) {
        __builtin_trap();
    }
    std::fclose(file);
    return bytes;
}

// Traps unless both images have the same size and every pixel the same colour (the
// palette resolved, so a palette written as true colour still compares equal).
inline void RequireSameColours(const CxImage &written, const CxImage &read) {
    if (written.GetWidth() != read.GetWidth() || written.GetHeight() != read.GetHeight())
        __builtin_trap();
    for (uint32_t y = 0; y < written.GetHeight(); ++y) {
        for (uint32_t x = 0; x < written.GetWidth(); ++x) {
            const RGBQUAD a = written.GetPixelColor(x, y);
            const RGBQUAD b = read.GetPixelColor(x, y);
            if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue)
                __builtin_trap();
        }
    }
}

// For writers that store 1-bit images as black and white (PBM, TIFF Group 4), which cannot
// keep a coloured two-entry palette: the colour read back must follow the index written,
// the same colour for every pixel of one index.
inline void RequireSameIndexPattern(const CxImage &written, const CxImage &read) {
    if (written.GetWidth() != read.GetWidth() || written.GetHeight() != read.GetHeight() ||
        read.GetBpp() != 1)
        __builtin_trap();
    bool seen[2] = {false, false};
    RGBQUAD colourOf[2] = {};
    for (uint32_t y = 0; y < written.GetHeight(); ++y) {
        for (uint32_t x = 0; x < written.GetWidth(); ++x) {
            const uint8_t index = written.GetPixelIndex(x, y) & 1;
            const RGBQUAD c = read.GetPixelColor(x, y);
            if (!seen[index]) {
                seen[index] = true;
                colourOf[index] = c;
            } else if (c.rgbRed != colourOf[index].rgbRed || c.rgbBlue != colourOf[index].rgbBlue ||
                       c.rgbGreen != colourOf[index].rgbGreen) {
                __builtin_trap();
            }
        }
    }
}

inline bool IsBlackAndWhite(const CxImage &image) {
    const auto level = [&](uint32_t i) {
        const RGBQUAD c = image.GetPaletteColor(i);
        return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue &&
                       (c.rgbRed == 0 || c.rgbRed == 255)
                   ? c.rgbRed
                   : -1;
    };
    return image.GetBpp() == 1 && level(0) >= 0 && level(1) >= 0 && level(0) != level(1);
}

} // namespace roundtrip

#endif
