// The stored data of small 1-bit scans, as the PDF tests put them into image XObjects:
// Group 4 (CCITT, K < 0) and embedded JBIG2 whose one generic region is coded with MMR,
// which is Group 4 too, so that both decode to the same pixels.
#ifndef TRIMORA_TESTS_PDF_SCAN_STREAMS_H
#define TRIMORA_TESTS_PDF_SCAN_STREAMS_H

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ccitt_strip.h"
#include "ximage.h"

namespace testsupport::pdfs {

using DarkAt = std::function<bool(uint32_t x, uint32_t y)>;

inline std::string Group4Stream(uint32_t width, uint32_t height, const DarkAt &dark) {
    CxImage page;
    page.Create(width, height, 1, CXIMAGE_FORMAT_TIF);
    page.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    page.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            page.SetPixelIndex(x, y, dark(x, y) ? 1 : 0);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(imaging::EncodeGroup4Strip(page, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Embedded JBIG2 (no file header): page information, one immediate generic region and the
// end of the page.
inline std::string Jbig2Stream(uint32_t width, uint32_t height, const DarkAt &dark) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 255);
    };
    auto header = [&](uint32_t number, uint8_t type, uint32_t length) {
        u32(number);
        out += static_cast<char>(type);
        out += '\0'; // no referred-to segments
        out += '\1'; // page 1
        u32(length);
    };
    const std::string mmr = Group4Stream(width, height, dark);
    header(0, 48, 19);
    u32(width), u32(height), u32(0), u32(0);
    out += std::string(3, '\0');
    header(1, 38, 18 + static_cast<uint32_t>(mmr.size()));
    u32(width), u32(height), u32(0), u32(0);
    out += '\0'; // combination: or
    out += '\1'; // MMR
    out += mmr;
    header(2, 49, 0);
    return out;
}

inline std::string FileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace testsupport::pdfs

#endif
