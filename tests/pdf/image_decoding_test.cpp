// The scan of a page is decoded as it looks on the page, for every filter, colour space,
// bit depth and /Decode array a scanned PDF uses: one small generated picture stored in
// each encoding, read back through ScannedDocument and compared pixel by pixel.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "image_writer.h"
#include "pdf_fixtures.h"
#include "scan_streams.h"
#include "scanned_document.h"
#include "test_data.h"

namespace {

using testsupport::pdfs::Image;

// The picture is 12 by 6 pixels; the decoding test puts it on a page of 72 by 36 points, so both
// resolutions come out at 12 dpi, and the fax parameters further down state /Columns 12 /Rows 6 to
// match.
constexpr uint32_t kWidth = 12;
constexpr uint32_t kHeight = 6;

// A diagonal ramp that wraps at 256: each step right adds 21 and each row down adds 40, so (1,0)
// is 21, (0,1) is 40 and (11,5) is 431 & 255 = 175.
uint8_t Grey(uint32_t x, uint32_t y) {
    return static_cast<uint8_t>((x * 21 + y * 40) & 255);
}
// The bilevel cases use this threshold on the ramp: along row 0, x = 6 gives 126 and is dark, x =
// 7 gives 147 and is light.
bool Dark(uint32_t x, uint32_t y) {
    return Grey(x, y) < 128;
}

// Rows of samples, each row starting on a byte.
std::string Pack(uint32_t components, uint32_t bits,
                 const std::function<uint32_t(uint32_t, uint32_t, uint32_t)> &sample) {
    // Samples are shifted into the accumulator `bits` at a time, and a byte is written whenever at
    // least 8 bits wait, taken from the top of the waiting bits; the accumulator and count restart
    // on every row.
    std::string out;
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint32_t accumulator = 0, filled = 0;
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < components; ++c) {
                // Each sample must fit in `bits` bits, or its high bits would land on samples not
                // yet written; the callers shift values down (>> 4, >> 6) for this.
                accumulator = (accumulator << bits) | sample(x, y, c);
                // For 4-bit samples a row of 12 gives exactly 6 bytes; for 1-bit samples 12 bits
                // leave 4 over after the first byte.
                filled += bits;
                while (filled >= 8) {
                    out += static_cast<char>((accumulator >> (filled - 8)) & 255);
                    filled -= 8;
                }
            }
        // The leftover bits are moved to the top of a final byte and padded with zeros below, e.g.
        // 4 leftover bits abcd become abcd0000.
        if (filled > 0)
            out += static_cast<char>((accumulator << (8 - filled)) & 255);
    }
    return out;
}

// Ends in a space so each case can append the rest of its dictionary directly.
std::string Size() {
    return "/Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight) + " ";
}

std::string Group4OfDark() {
    return testsupport::pdfs::Group4Stream(kWidth, kHeight, Dark);
}

std::string Jbig2OfDark() {
    return testsupport::pdfs::Jbig2Stream(kWidth, kHeight, Dark);
}

struct Expected {
    uint8_t red, green, blue;
};

// `image` builds the dictionary text and stored bytes, and `expected` gives the wanted colour of
// each pixel. `tolerance` is the allowed difference per channel, and none of the cases below
// changes it from 0.
struct DecodingCase {
    std::string name;
    std::function<Image()> image;
    std::function<Expected(uint32_t, uint32_t)> expected;
    int tolerance = 0;
};

Expected GreyOf(uint8_t level) {
    return {level, level, level};
}
Expected BlackWhere(bool black) {
    return GreyOf(black ? 0 : 255);
}

// The lookup of the 4-bit indexed case, written into the colour space as a hex string; each
// pixel's index is the top four bits of its grey.
const uint8_t kPalette[16][3] = {{0, 0, 0},      {16, 239, 8},   {32, 223, 16},  {48, 207, 24},
                                 {64, 191, 32},  {80, 175, 40},  {96, 159, 48},  {112, 143, 56},
                                 {128, 127, 64}, {144, 111, 72}, {160, 95, 80},  {176, 79, 88},
                                 {192, 63, 96},  {208, 47, 104}, {224, 31, 112}, {255, 15, 120}};

std::vector<DecodingCase> Cases() {
    // Ignores the component index, as every case using it has one component.
    auto grey8 = [](uint32_t x, uint32_t y, uint32_t) -> uint32_t { return Grey(x, y); };
    return {
        {"gray8_unfiltered",
         [=] {
             return Image{Size() + "/ColorSpace /DeviceGray /BitsPerComponent 8",
                          Pack(1, 8, grey8)};
         },
         [](uint32_t x, uint32_t y) { return GreyOf(Grey(x, y)); }},
        {"gray16_flate",
         [] {
             return Image{
                 Size() + "/ColorSpace /DeviceGray /BitsPerComponent 16 /Filter /FlateDecode",
                 testsupport::pdfs::Flate(Pack(1, 16, [](uint32_t x, uint32_t y, uint32_t) {
                     // The high byte carries the grey and the low byte is filler, e.g. 21 is
                     // stored as 5461; with tolerance 0 the 8-bit result must come from the high
                     // byte alone.
                     return Grey(x, y) * 256u + 0x55;
                 }))};
         },
         [](uint32_t x, uint32_t y) { return GreyOf(Grey(x, y)); }},
        {"gray4_run_length",
         [] {
             // /G is the short name of DeviceGray. Four-bit levels scale by 17, so grey 175 is
             // stored as 10 and must read back as 170.
             return Image{
                 Size() + "/ColorSpace /G /BitsPerComponent 4 /Filter /RunLengthDecode",
                 testsupport::pdfs::RunLength(Pack(
                     1, 4, [](uint32_t x, uint32_t y, uint32_t) { return Grey(x, y) >> 4u; }))};
         },
         [](uint32_t x, uint32_t y) {
             return GreyOf(static_cast<uint8_t>((Grey(x, y) >> 4) * 17));
         }},
        {"gray2_hex_then_flate",
         [] {
             // Filters apply in array order when decoding, so the bytes are built the other way
             // round: packed, then deflated, then hex-encoded. Two-bit levels scale by 85, so 3
             // becomes 255.
             return Image{
                 Size() + "/ColorSpace /DeviceGray /BitsPerComponent 2 "
                          "/Filter [/ASCIIHexDecode /FlateDecode]",
                 testsupport::pdfs::Hex(testsupport::pdfs::Flate(Pack(
                     1, 2, [](uint32_t x, uint32_t y, uint32_t) { return Grey(x, y) >> 6u; })))};
         },
         [](uint32_t x, uint32_t y) {
             return GreyOf(static_cast<uint8_t>((Grey(x, y) >> 6) * 85));
         }},
        {"gray1_decode_inverted",
         [] {
             // /Decode [1 0] swaps the meaning of the bits, so a stored 1 must come out black.
             return Image{
                 Size() + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
                 Pack(1, 1, [](uint32_t x, uint32_t y, uint32_t) { return Dark(x, y) ? 1u : 0u; })};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(Dark(x, y)); }},
        {"image_mask",
         [] {
             // A mask paints where its sample is 0, so dark pixels are stored as 0 and must come
             // out black.
             return Image{
                 Size() + "/ImageMask true",
                 Pack(1, 1, [](uint32_t x, uint32_t y, uint32_t) { return Dark(x, y) ? 0u : 1u; })};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(Dark(x, y)); }},
        {"rgb8_flate",
         [] {
             // /Fl is the short name of FlateDecode. Red and green are the ramp and its inverse;
             // blue is a separate product pattern.
             return Image{
                 Size() + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /Fl",
                 testsupport::pdfs::Flate(Pack(3, 8, [](uint32_t x, uint32_t y, uint32_t c) {
                     return c == 0 ? Grey(x, y) : c == 1 ? 255u - Grey(x, y) : (x * y * 9) & 255u;
                 }))};
         },
         [](uint32_t x, uint32_t y) {
             return Expected{Grey(x, y), static_cast<uint8_t>(255 - Grey(x, y)),
                             static_cast<uint8_t>((x * y * 9) & 255)};
         }},
        {"cmyk8",
         [] {
             // Cyan holds the ramp, yellow its inverse, magenta and black 0. The expectation is a
             // plain complement with no black: red 255 minus cyan, green 255, blue 255 minus
             // yellow, i.e. the ramp again.
             return Image{Size() + "/ColorSpace /DeviceCMYK /BitsPerComponent 8",
                          Pack(4, 8, [](uint32_t x, uint32_t y, uint32_t c) {
                              return c == 0 ? Grey(x, y) : c == 2 ? 255u - Grey(x, y) : 0u;
                          })};
         },
         [](uint32_t x, uint32_t y) {
             return Expected{static_cast<uint8_t>(255 - Grey(x, y)), 255, Grey(x, y)};
         }},
        {"indexed4_rgb_string_table",
         [] {
             // 16 entries of 3 bytes give a 48-byte table, matching the highest index 15 in the
             // space.
             std::string table;
             for (const auto &entry : kPalette)
                 table.append(reinterpret_cast<const char *>(entry), 3);
             return Image{
                 Size() + "/ColorSpace [/Indexed /DeviceRGB 15 <" + testsupport::pdfs::Hex(table) +
                     "] /BitsPerComponent 4",
                 Pack(1, 4, [](uint32_t x, uint32_t y, uint32_t) { return Grey(x, y) >> 4u; })};
         },
         [](uint32_t x, uint32_t y) {
             const uint8_t *c = kPalette[Grey(x, y) >> 4];
             return Expected{c[0], c[1], c[2]};
         }},
        {"indexed8_gray_stream_table",
         [=] {
             // The dictionary has no /ColorSpace here. `finish` adds it once the QPDF object
             // exists, because the lookup is a stream that only a QPDF can create. Entry i holds
             // 255 minus i, so the page must show the inverse of each stored grey.
             Image image{Size() + "/BitsPerComponent 8", Pack(1, 8, grey8)};
             image.finish = [](QPDF &qpdf, QPDFObjectHandle dict) {
                 std::string table;
                 for (int i = 0; i < 256; ++i)
                     table += static_cast<char>(255 - i);
                 QPDFObjectHandle space =
                     QPDFObjectHandle::parse("[/Indexed /DeviceGray 255 null]");
                 space.setArrayItem(3, QPDFObjectHandle::newStream(&qpdf, table));
                 dict.replaceKey("/ColorSpace", space);
             };
             return image;
         },
         [](uint32_t x, uint32_t y) { return GreyOf(static_cast<uint8_t>(255 - Grey(x, y))); }},
        {"icc_based_three_components",
         [] {
             // The profile stream holds no real profile, only /N 3; the expectation is the raw
             // component values, so the page must follow the component count and not the profile's
             // bytes.
             Image image{Size() + "/BitsPerComponent 8",
                         Pack(3, 8, [](uint32_t x, uint32_t y, uint32_t c) {
                             return c == 1 ? Grey(x, y) : 0u;
                         })};
             image.finish = [](QPDF &qpdf, QPDFObjectHandle dict) {
                 QPDFObjectHandle profile = QPDFObjectHandle::newStream(&qpdf, "not read");
                 profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
                 QPDFObjectHandle space = QPDFObjectHandle::parse("[/ICCBased null]");
                 space.setArrayItem(1, profile);
                 dict.replaceKey("/ColorSpace", space);
             };
             return image;
         },
         [](uint32_t x, uint32_t y) {
             return Expected{0, Grey(x, y), 0};
         }},
        {"cal_gray",
         [=] {
             // The expectation matches plain DeviceGray: the white point must not change the
             // values.
             return Image{Size() + "/ColorSpace [/CalGray << /WhitePoint [0.9505 1 1.089] >>] "
                                   "/BitsPerComponent 8",
                          Pack(1, 8, grey8)};
         },
         [](uint32_t x, uint32_t y) { return GreyOf(Grey(x, y)); }},
        {"ccitt_group4",
         [] {
             // /K -1 selects Group 4 coding. With BlackIs1 left out, the fax zero bits are black,
             // which the stream encodes for the dark pixels.
             return Image{Size() + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                                   "/CCITTFaxDecode /DecodeParms << /K -1 /Columns 12 /Rows 6 >>",
                          Group4OfDark()};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(Dark(x, y)); }},
        {"ccitt_group4_black_is_1",
         [] {
             // The same fax data with BlackIs1 true must read back with every pixel flipped.
             // Filter and parameters are one-element arrays, and the row count is left to /Height.
             return Image{Size() + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                                   "[/CCITTFaxDecode] /DecodeParms [<< /K -1 /Columns 12 "
                                   "/BlackIs1 true >>]",
                          Group4OfDark()};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(!Dark(x, y)); }},
        // General filters in front of an image codec, each with its own parameters.
        {"ccitt_group4_behind_ascii_hex",
         [] {
             // The null keeps the parameter list in step with the filters: the hex filter gets
             // none, and the fax filter gets the second entry.
             return Image{Size() + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                                   "[/AHx /CCITTFaxDecode] /DecodeParms [null << /K -1 "
                                   "/Columns 12 /BlackIs1 true >>]",
                          testsupport::pdfs::Hex(Group4OfDark())};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(!Dark(x, y)); }},
        {"jbig2_behind_ascii85_and_flate",
         [] {
             // Decoding runs ASCII85, then Flate, then JBIG2, so the bytes are wrapped inside out.
             return Image{Size() + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                                   "[/ASCII85Decode /FlateDecode /JBIG2Decode]",
                          testsupport::pdfs::Ascii85(testsupport::pdfs::Flate(Jbig2OfDark()))};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(Dark(x, y)); }},
        {"jbig2_generic_region",
         [] {
             return Image{Size() +
                              "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                          Jbig2OfDark()};
         },
         [](uint32_t x, uint32_t y) { return BlackWhere(Dark(x, y)); }},
    };
}

class ImageDecoding : public testing::TestWithParam<DecodingCase> {};

// Puts `image` on the one page of a new PDF, `width` by `height` points, and reads the
// page's scan back through the PDF layer.
void ReadBackOnAPage(const std::shared_ptr<Image> &image, int width, int height, CxImage &page,
                     pdf::PageScan &scan) {
    // Fatal assertions here return only from this function; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so the test stops as well.
    const std::string file =
        testsupport::pdfs::BuildPdf({testsupport::pdfs::FullPage(image, width, height)});
    std::string error;
    auto document = pdf::ScannedDocument::OpenMemory(reinterpret_cast<const uint8_t *>(file.data()),
                                                     file.size(), error);
    ASSERT_TRUE(document) << error;
    ASSERT_TRUE(document->ReadPage(0, page, scan, error)) << error;
    ASSERT_TRUE(scan.found) << scan.note;
}

TEST_P(ImageDecoding, GivesThePixelsAsTheyLookOnThePage) {
    const DecodingCase &c = GetParam();
    CxImage page;
    pdf::PageScan scan;
    ASSERT_NO_FATAL_FAILURE(
        ReadBackOnAPage(std::make_shared<Image>(c.image()), 72, 36, page, scan));
    ASSERT_EQ(page.GetWidth(), kWidth);
    ASSERT_EQ(page.GetHeight(), kHeight);
    // 12 pixels over 72 points: 12 dpi.
    EXPECT_DOUBLE_EQ(scan.xDpi, 12.0);
    EXPECT_DOUBLE_EQ(scan.yDpi, 12.0);
    // Every pixel and channel is compared, each failure naming its coordinates.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            RGBQUAD got = page.GetPixelColor(x, y);
            Expected want = c.expected(x, y);
            EXPECT_NEAR(got.rgbRed, want.red, c.tolerance) << x << "," << y;
            EXPECT_NEAR(got.rgbGreen, want.green, c.tolerance) << x << "," << y;
            EXPECT_NEAR(got.rgbBlue, want.blue, c.tolerance) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ImageDecoding, testing::ValuesIn(Cases()),
                         testsupport::CaseName());

// DCT and JPX streams hold whole JPEG and JPEG 2000 files: the page gets exactly what the
// imaging layer's decoders make of them.
struct CodecCase {
    std::string name;
    std::string filter;
    std::function<std::string()> bytes;
    // The CxImage format used for the direct decode that serves as the reference.
    uint32_t type;
    std::string testData = ""; // a third-party file the bytes come from, if any
    // The general filters in front of the codec, applied to its bytes as stored.
    std::function<std::string(const std::string &)> wrap = {};
};

class CodecStream : public testing::TestWithParam<CodecCase> {};

TEST_P(CodecStream, GivesTheCodecsPixels) {
    const CodecCase &c = GetParam();
    if (!c.testData.empty())
        SKIP_IF_MISSING(testsupport::TestDataPath(c.testData));
    // The bytes are made once and used for both the reference decode and the stored stream, so
    // both sides see one file.
    const std::string bytes = c.bytes();
    ASSERT_FALSE(bytes.empty());
    CxImage direct;
    ASSERT_TRUE(
        direct.Decode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), c.type))
        << direct.GetLastError();
    // Width and height come from the reference decode. A colour space and depth are added only
    // when /DCTDecode appears in the filter; the JPX stream states neither and leaves them to the
    // codec's data.
    auto image = std::make_shared<Image>(
        Image{"/Width " + std::to_string(direct.GetWidth()) + " /Height " +
                  std::to_string(direct.GetHeight()) + " /Filter " + c.filter +
                  (c.filter.find("/DCTDecode") != std::string::npos
                       ? " /ColorSpace /DeviceRGB /BitsPerComponent 8"
                       : ""),
              c.wrap ? c.wrap(bytes) : bytes});
    CxImage page;
    pdf::PageScan scan;
    // The page size only sets the scale; resolution is not checked in this test.
    ASSERT_NO_FATAL_FAILURE(ReadBackOnAPage(image, 300, 200, page, scan));
    ASSERT_EQ(page.GetWidth(), direct.GetWidth());
    ASSERT_EQ(page.GetHeight(), direct.GetHeight());
    // Every seventh pixel in each direction is compared for exact equality, and the first mismatch
    // ends the test.
    for (uint32_t y = 0; y < page.GetHeight(); y += 7)
        for (uint32_t x = 0; x < page.GetWidth(); x += 7) {
            RGBQUAD a = page.GetPixelColor(x, y), b = direct.GetPixelColor(x, y);
            ASSERT_EQ(a.rgbRed, b.rgbRed);
            ASSERT_EQ(a.rgbGreen, b.rgbGreen);
            ASSERT_EQ(a.rgbBlue, b.rgbBlue);
        }
}

// A 64 by 48 gradient: the first byte of each pixel steps by 4 across (0 to 252), the second by 5
// down (0 to 235), and the third is fixed at 90. It is saved as JPEG to a temporary file and
// returned as that file's bytes.
std::string MakeJpeg() {
    CxImage picture;
    picture.Create(64, 48, 24, CXIMAGE_FORMAT_JPG);
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint8_t *p = picture.GetRow(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 5), p[2] = 90;
        }
    const std::string path = testing::TempDir() + "/pdf-decoding.jpg";
    std::string error;
    EXPECT_TRUE(imaging::SaveImage(picture, path, error)) << error;
    return testsupport::pdfs::FileBytes(path);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, CodecStream,
    testing::Values(
        CodecCase{"dct", "/DCTDecode", MakeJpeg, CXIMAGE_FORMAT_JPG},
        // As OCRmyPDF's PDF/A and ghostscript store scans.
        CodecCase{"dct_behind_flate", "[/FlateDecode /DCTDecode]", MakeJpeg, CXIMAGE_FORMAT_JPG, "",
                  [](const std::string &bytes) { return testsupport::pdfs::Flate(bytes); }},
        CodecCase{"dct_behind_run_length_and_hex", "[/ASCIIHexDecode /RunLengthDecode /DCTDecode]",
                  MakeJpeg, CXIMAGE_FORMAT_JPG, "",
                  [](const std::string &bytes) {
                      // Built in reverse of the filter array: run-length first, then hex, so
                      // decoding undoes hex first.
                      return testsupport::pdfs::Hex(testsupport::pdfs::RunLength(bytes));
                  }},
        CodecCase{
            "jpx", "/JPXDecode",
            [] {
                // The file comes from the shared test data; the case is skipped when it is absent,
                // as its testData field names it.
                return testsupport::pdfs::FileBytes(
                    testsupport::TestDataPath("kimageformats/jp2/testcard_gray.jp2").string());
            },
            CXIMAGE_FORMAT_JP2, "kimageformats/jp2/testcard_gray.jp2"}),
    testsupport::CaseName());

} // namespace
