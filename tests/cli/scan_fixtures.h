// Small generated scans for the tests of the batch tool: 1-bit pages with dark bands,
// single- and multi-page files, and reading the pixels and files back.
#ifndef TRIMORA_TESTS_CLI_SCAN_FIXTURES_H
#define TRIMORA_TESTS_CLI_SCAN_FIXTURES_H

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_writer.h"
#include "ximage.h"

namespace testsupport::scans {

namespace fs = std::filesystem;

// A 1-bit page with a dark band on the left and the top and some marks in the middle;
// `seed` varies the marks so that pages can be told apart.
inline void MakeScan(CxImage &image, uint32_t width, uint32_t height, unsigned seed) {
    ASSERT_NE(image.Create(width, height, 1, CXIMAGE_FORMAT_TIF), nullptr);
    image.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    image.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    std::mt19937 random(seed);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            bool band = x < 20 + (y % 7) || y < 25;
            bool mark = x > 40 && y > 40 && x < width - 40 && y < height - 40 && random() % 5 == 0;
            image.SetPixelIndex(x, y, band || mark ? 1 : 0);
        }
    image.SetXDPI(300);
    image.SetYDPI(300);
}

inline void SaveScan(const CxImage &image, const fs::path &path) {
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(image, path.string(), error)) << error;
}

// One small scan saved at `path`, its folders made first.
inline void SaveOneScan(const fs::path &path, unsigned seed = 1) {
    fs::create_directories(path.parent_path());
    CxImage scan;
    MakeScan(scan, 200, 160, seed);
    SaveScan(scan, path);
}

inline void SaveMultiPage(const fs::path &path, int pages, uint32_t width = 200,
                          uint32_t height = 160) {
    imaging::MultiPageTiffWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), error)) << error;
    for (int p = 0; p < pages; ++p) {
        CxImage page;
        MakeScan(page, width, height, static_cast<unsigned>(p + 1));
        ASSERT_TRUE(writer.AddPage(page, error)) << error;
    }
    ASSERT_TRUE(writer.Commit(error)) << error;
}

inline std::vector<uint8_t> PageBits(const fs::path &path, uint32_t page) {
    CxImage image;
    EXPECT_TRUE(image.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN, page)) << image.GetLastError();
    std::vector<uint8_t> bits;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            RGBQUAD c = image.GetPixelColor(x, y);
            bits.push_back(c.rgbRed + c.rgbGreen + c.rgbBlue < 383 ? 1 : 0);
        }
    return bits;
}

inline std::vector<fs::path> FilesIn(const fs::path &folder) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace testsupport::scans

#endif
