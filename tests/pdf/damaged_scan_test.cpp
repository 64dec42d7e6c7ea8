// A scan whose data does not decode whole and without error is refused, never cleaned as
// far as it goes: fax data cut short or with bytes of noise in it, zeros over part of a
// JPEG's data, a JBIG2 or JPEG 2000 stream cut short, general filters in front of a codec
// whose own data is broken. The same pictures, whole, are read.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "case_name.h"
#include "image_writer.h"
#include "pdf_fixtures.h"
#include "scan_streams.h"
#include "scanned_document.h"
#include "test_data.h"

namespace {

using testsupport::pdfs::Image;

constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 200;

// Something like a page of text: short dark runs on most rows.
bool Ink(uint32_t x, uint32_t y) {
    return (y % 12) < 7 && ((x * 7 + y * 3) % 23) < 9 && x > 10 && x < kWidth - 10;
}

std::string Group4Page() {
    return testsupport::pdfs::Group4Stream(kWidth, kHeight, Ink);
}

std::string JpegPage() {
    CxImage page;
    page.Create(kWidth, kHeight, 8, CXIMAGE_FORMAT_JPG);
    page.SetGrayPalette();
    std::mt19937 noise(7);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            page.GetRow(y)[x] =
                static_cast<uint8_t>(Ink(x, y) ? 30 + noise() % 40 : 200 + noise() % 50);
    const std::string path = testing::TempDir() + "/damaged-scan.jpg";
    std::string error;
    EXPECT_TRUE(imaging::SaveImage(page, path, error)) << error;
    return testsupport::pdfs::FileBytes(path);
}

std::string Jbig2Page() {
    return testsupport::pdfs::Jbig2Stream(kWidth, kHeight, Ink);
}

std::string CutToHalf(std::string bytes) {
    return bytes.substr(0, bytes.size() / 2);
}

// Bytes from the middle third replaced: by noise, or by zeros.
std::string Overwritten(std::string bytes, bool zeros) {
    std::mt19937 noise(11);
    for (size_t i = bytes.size() / 3; i < 2 * bytes.size() / 3; ++i)
        bytes[i] = zeros ? '\0' : static_cast<char>(noise() & 255);
    return bytes;
}

const std::string kGroup4Dict = "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                                "/CCITTFaxDecode /DecodeParms << /K -1 /Columns 240 >>";
const std::string kJpegDict = "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode";
const std::string kJbig2Dict = "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode";

struct DamageCase {
    std::string name;
    std::string dict; // beyond the size
    std::function<std::string()> data;
    std::string inError; // empty: the page is read
    std::string testData = "";
};

class DamagedScan : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedScan, IsRefusedWithItsReasonOrReadWhenWhole) {
    const DamageCase &c = GetParam();
    if (!c.testData.empty())
        SKIP_IF_MISSING(testsupport::TestDataPath(c.testData));
    const std::string file = testsupport::pdfs::BuildPdf({testsupport::pdfs::FullPage(
        std::make_shared<Image>(Image{c.dict, c.data()}), 172.8, 144)});
    std::string error;
    auto document = pdf::ScannedDocument::OpenMemory(reinterpret_cast<const uint8_t *>(file.data()),
                                                     file.size(), error);
    ASSERT_TRUE(document) << error;
    CxImage page;
    pdf::PageScan scan;
    const bool read = document->ReadPage(0, page, scan, error);
    if (c.inError.empty()) {
        ASSERT_TRUE(read) << error;
        EXPECT_TRUE(scan.found) << scan.note;
        return;
    }
    EXPECT_FALSE(read) << "a damaged scan was read";
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    EXPECT_FALSE(page.IsValid());
}

std::string Size(uint32_t width, uint32_t height) {
    return "/Width " + std::to_string(width) + " /Height " + std::to_string(height) + " ";
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DamagedScan,
    testing::Values(
        DamageCase{"group4_whole", Size(kWidth, kHeight) + kGroup4Dict, Group4Page, ""},
        DamageCase{"group4_cut_to_half", Size(kWidth, kHeight) + kGroup4Dict,
                   [] { return CutToHalf(Group4Page()); }, "breaks off or is damaged at row"},
        DamageCase{"group4_noise_in_the_middle", Size(kWidth, kHeight) + kGroup4Dict,
                   [] { return Overwritten(Group4Page(), false); },
                   "breaks off or is damaged at row"},
        // Fax data for fewer rows than the image states.
        DamageCase{"group4_of_a_shorter_page", Size(kWidth, kHeight + 40) + kGroup4Dict, Group4Page,
                   " of 240"},
        DamageCase{"jpeg_whole", Size(kWidth, kHeight) + kJpegDict, JpegPage, ""},
        DamageCase{"jpeg_zeros_in_its_data", Size(kWidth, kHeight) + kJpegDict,
                   [] { return Overwritten(JpegPage(), true); }, "Corrupt JPEG data"},
        DamageCase{"jpeg_cut_to_half", Size(kWidth, kHeight) + kJpegDict,
                   [] { return CutToHalf(JpegPage()); }, "Premature end of JPEG file"},
        DamageCase{"jbig2_whole", Size(kWidth, kHeight) + kJbig2Dict, Jbig2Page, ""},
        DamageCase{"jbig2_cut_to_half", Size(kWidth, kHeight) + kJbig2Dict,
                   [] { return CutToHalf(Jbig2Page()); }, "JBIG2"},
        DamageCase{"jpx_cut_to_half", "/Width 256 /Height 256 /Filter /JPXDecode",
                   [] {
                       return CutToHalf(testsupport::pdfs::FileBytes(
                           testsupport::TestDataPath("kimageformats/jp2/testcard_gray.jp2")));
                   },
                   "cannot be decoded", "kimageformats/jp2/testcard_gray.jp2"},
        // The general filter in front of the codec is what is broken.
        DamageCase{"flate_in_front_of_dct_broken",
                   Size(kWidth, kHeight) +
                       "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter [/FlateDecode "
                       "/DCTDecode]",
                   [] { return Overwritten(testsupport::pdfs::Flate(JpegPage()), false); },
                   "cannot be decoded from /FlateDecode /DCTDecode"}),
    testsupport::CaseName());

} // namespace
