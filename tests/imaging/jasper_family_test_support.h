// Helpers shared by the tests of the JPEG 2000 family decoder (JP2, code streams, PGX, PNM,
// Sun raster): decoding bytes or suite files under a type code, the decoder's texts, and
// comparing with reference pictures read by Qt.
#ifndef TRIMORA_JASPER_FAMILY_TEST_SUPPORT_H
#define TRIMORA_JASPER_FAMILY_TEST_SUPPORT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_image.h"
#include "test_data.h"
#include "ximage.h"

namespace jaspertest {

inline constexpr const char *kLoadText = "error: cannot load image data";
inline constexpr const char *kTooManyComponentsText = "error: too much components";

inline std::vector<uint8_t> Bytes(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::unique_ptr<CxImage> DecodeBytes(const std::vector<uint8_t> &bytes, uint32_t type,
                                            uint64_t maxPixels = kDefaultMaxPixels) {
    auto image = std::make_unique<CxImage>();
    image->SetMaxPixels(maxPixels);
    image->Decode(bytes.empty() ? nullptr : bytes.data(), bytes.size(), type);
    return image;
}

// Decodes a suite file; the test is skipped when the suite is not present.
#define JASPER_DECODE_SUITE_FILE(image, relative, type)                                            \
    const auto image##_path = testsupport::TestDataPath(relative);                                 \
    SKIP_IF_MISSING(image##_path);                                                                 \
    auto image = jaspertest::DecodeBytes(testsupport::ReadBytes(image##_path), (type))

// Expects the image to match the reference picture within `tolerance` per channel.
inline void ExpectMatches(const CxImage &image, const QImage &reference, int tolerance,
                          const std::string &what) {
    ASSERT_FALSE(reference.isNull()) << what << ": reference not readable";
    testsupport::ImageDifference d =
        testsupport::Compare(testsupport::ToQImage(image), reference, tolerance);
    ASSERT_TRUE(d.sameSize) << what << ": " << image.GetWidth() << "x" << image.GetHeight()
                            << " vs " << reference.width() << "x" << reference.height();
    EXPECT_EQ(d.differentPixels, 0u) << what << ": peak difference " << d.peak;
}

inline RGBQUAD Colour(const CxImage &image, uint32_t x, uint32_t y) {
    return image.GetPixelColor(x, y);
}

inline uint32_t Rgb(RGBQUAD c) {
    return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
}

} // namespace jaspertest

#endif
