// Damaging generated multi-page TIFF files the way real files get damaged: cut short
// inside the list of pages, or one page's pixel data pointing beyond the end. Classic
// little-endian TIFF only, which is what the project's writer produces.
#ifndef TRIMORA_TESTS_CLI_TIFF_SURGERY_H
#define TRIMORA_TESTS_CLI_TIFF_SURGERY_H

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "test_data.h"

namespace testsupport::tiffsurgery {

inline uint32_t Le16(const std::vector<uint8_t> &b, size_t at) {
    return at + 2 <= b.size() ? static_cast<uint32_t>(b[at] | b[at + 1] << 8) : 0;
}

inline uint32_t Le32(const std::vector<uint8_t> &b, size_t at) {
    return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0;
}

inline void PutLe32(std::vector<uint8_t> &b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Where each page's directory starts, following the chain from the header.
inline std::vector<size_t> DirectoryOffsets(const std::vector<uint8_t> &bytes) {
    std::vector<size_t> offsets;
    for (size_t ifd = Le32(bytes, 4); ifd != 0 && ifd + 2 <= bytes.size() && offsets.size() < 1000;
         ifd = Le32(bytes, ifd + 2 + 12 * Le16(bytes, ifd)))
        offsets.push_back(ifd);
    return offsets;
}

inline void WriteBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Cuts the file where the directory of page `page` (0-based) begins.
inline void CutBeforePage(const std::filesystem::path &path, size_t page) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<size_t> offsets = DirectoryOffsets(bytes);
    if (page < offsets.size())
        bytes.resize(offsets[page]);
    WriteBytes(path, bytes);
}

// Where in the last page's directory a file is cut short.
enum class DirectoryCut { AtItsStart, InItsEntries, InItsLink, InItsValues, SizeLost };

// Cuts the file inside the directory of its last page: in its entries, in the link to a
// next page that follows them, or in the values stored after it; or keeps it whole but
// loses the page's size (its ImageLength entry renamed), so that the directory is there
// to be counted but cannot be read.
inline void CutLastDirectory(const std::filesystem::path &path, DirectoryCut where) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<size_t> offsets = DirectoryOffsets(bytes);
    if (offsets.empty())
        return;
    const size_t start = offsets.back();
    const size_t entriesEnd = start + 2 + 12 * Le16(bytes, start);
    size_t cut = start;
    switch (where) {
    case DirectoryCut::AtItsStart:
        break;
    case DirectoryCut::InItsEntries:
        cut = (start + 2 + entriesEnd) / 2;
        break;
    case DirectoryCut::InItsLink:
        cut = entriesEnd + 2;
        break;
    case DirectoryCut::InItsValues:
        cut = entriesEnd + 4 + (bytes.size() - std::min(bytes.size(), entriesEnd + 4)) / 2;
        break;
    case DirectoryCut::SizeLost:
        cut = bytes.size();
        for (size_t entry = start + 2; entry + 12 <= entriesEnd; entry += 12)
            if (Le16(bytes, entry) == 257) // ImageLength becomes a private tag
                bytes[entry + 1] = 0x80;
        break;
    }
    bytes.resize(std::min(bytes.size(), cut));
    WriteBytes(path, bytes);
}

// Points every strip of page `page` beyond the end of the file.
inline void BreakPixelsOfPage(const std::filesystem::path &path, size_t page) {
    constexpr uint32_t kStripOffsets = 273;
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<size_t> offsets = DirectoryOffsets(bytes);
    if (page >= offsets.size())
        return;
    size_t ifd = offsets[page];
    for (uint32_t i = 0; i < Le16(bytes, ifd); ++i) {
        size_t entry = ifd + 2 + 12 * i;
        if (Le16(bytes, entry) != kStripOffsets)
            continue;
        uint32_t count = Le32(bytes, entry + 4);
        if (count == 1) {
            PutLe32(bytes, entry + 8, 0xFFFFFF00u);
        } else {
            size_t array = Le32(bytes, entry + 8);
            for (uint32_t s = 0; s < count && array + 4 * s + 4 <= bytes.size(); ++s)
                PutLe32(bytes, array + 4 * s, 0xFFFFFF00u);
        }
    }
    WriteBytes(path, bytes);
}

} // namespace testsupport::tiffsurgery

#endif
