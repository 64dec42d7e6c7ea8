// Helpers shared by the TGA and PCX decoder tests: decoding a suite file and comparing it
// with its reference picture, every test-data file of other formats (for the detection
// tests, which must see them all refused), and plain-text samples.
#ifndef TRIMORA_TGA_PCX_TEST_SUPPORT_H
#define TRIMORA_TGA_PCX_TEST_SUPPORT_H

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs.h"
#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace testsupport {

// Decodes `file` under `type` and compares it with `reference`, alpha included, exactly
// unless a tolerance is given. Checks that the decoder of `type` itself made the image.
inline void ExpectMatchesReference(const std::filesystem::path &file,
                                   const std::filesystem::path &reference, uint32_t type,
                                   int tolerance = 0) {
    SCOPED_TRACE(file.string());
    std::vector<uint8_t> bytes = ReadBytes(file);
    CxImage image;
    ASSERT_TRUE(image.Decode(bytes.data(), bytes.size(), type)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), type);
    QImage expected(QString::fromStdString(reference.string()));
    ASSERT_FALSE(expected.isNull()) << reference;
    ImageDifference d = Compare(ToQImage(image), expected, tolerance);
    EXPECT_TRUE(d.sameSize) << image.GetWidth() << "x" << image.GetHeight() << " vs "
                            << expected.width() << "x" << expected.height();
    EXPECT_EQ(d.differentPixels, 0u) << "peak difference " << d.peak;
}

inline std::string LowerExtension(const std::filesystem::path &path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Every regular file under the test-data folder whose extension is not in `own`
// (lower case, with the dot): pictures of every other format, their references, and the
// suites' text files.
inline std::vector<std::filesystem::path> FilesNotOfFormat(const std::set<std::string> &own) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(TestDataPath(""), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && own.count(LowerExtension(it->path())) == 0)
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// Plain texts a user might open by mistake, as bytes.
inline std::vector<std::string> TextSamples() {
    return {"",
            "hello\n",
            "\n\nTwo blank lines, then some words.\n",
            "The quick brown fox jumps over the lazy dog.\r\n",
            std::string(4000, 'x') + "\n",
            "# comment\nkey = value\n[section]\nother = 1\n"};
}

} // namespace testsupport

#endif
