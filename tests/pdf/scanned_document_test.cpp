// Which image of a page is its scan (by where the page's content places it), what a page
// without one scan gets, the cleaned page written back with everything else kept, and the
// files refused: encrypted and cut short.
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "case_name.h"
#include "pdf_fixtures.h"
#include "scanned_document.h"

namespace {

using testsupport::pdfs::BuildPdf;
using testsupport::pdfs::Image;
using testsupport::pdfs::Page;

std::shared_ptr<Image> GreyImage(uint32_t width, uint32_t height, uint8_t level = 200) {
    return std::make_shared<Image>(
        Image{"/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                  " /ColorSpace /DeviceGray /BitsPerComponent 8",
              std::string(size_t{width} * height, static_cast<char>(level))});
}

std::unique_ptr<pdf::ScannedDocument> Open(const std::string &file, std::string &error) {
    return pdf::ScannedDocument::OpenMemory(reinterpret_cast<const uint8_t *>(file.data()),
                                            file.size(), error);
}

struct PlacementCase {
    std::string name;
    std::vector<Page> pages;
    uint32_t page;
    bool found;
    double xDpi, yDpi;  // when found
    std::string inNote; // when not found
    // When not found: a scan is there, but not one this layer reads (not cleaned), as
    // against a page with no scan.
    bool unreadable = false;
};

std::vector<PlacementCase> PlacementCases() {
    auto scan = GreyImage(200, 100);
    Page margin; // 95 % of the page, as some scanners place it
    margin.width = 200, margin.height = 100;
    margin.images.push_back({scan, {190, 0, 0, 95, 5, 2}});
    Page turned; // drawn turned a quarter: the image's width runs up the page
    turned.width = 100, turned.height = 400;
    turned.images.push_back({scan, {0, 400, -100, 0, 100, 0}});
    Page strips;
    strips.images.push_back({GreyImage(60, 40), {612, 0, 0, 396, 0, 0}});
    strips.images.push_back({GreyImage(60, 40), {612, 0, 0, 396, 0, 396}});
    Page layered;
    layered.images.push_back({GreyImage(60, 40), {612, 0, 0, 792, 0, 0}});
    layered.images.push_back({GreyImage(120, 80), {612, 0, 0, 792, 0, 0}});
    Page logo;
    logo.images.push_back({GreyImage(20, 20), {100, 0, 0, 100, 50, 50}});
    Page text;
    text.moreContent = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n";
    auto masked = GreyImage(60, 40);
    masked->finish = [](QPDF &qpdf, QPDFObjectHandle dict) {
        QPDFObjectHandle mask = QPDFObjectHandle::newStream(&qpdf, std::string(300, '\xff'));
        mask.replaceDict(QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 60 /Height 40 /ImageMask true >>"));
        dict.replaceKey("/Mask", mask);
    };
    auto shared = GreyImage(60, 40);
    // An inline image (BI ... ID ... EI) drawn over the whole page.
    Page inlineScan;
    inlineScan.moreContent =
        "q 612 0 0 792 0 0 cm BI /W 4 /H 2 /CS /G /BPC 8 ID " + std::string(8, '\x80') + " EI Q\n";
    auto lab = std::make_shared<Image>(
        Image{"/Width 20 /Height 10 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] >>] "
              "/BitsPerComponent 8",
              std::string(600, '\x80')});
    auto unknownFilter = std::make_shared<Image>(
        Image{"/Width 20 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter "
              "[/FlateDecode /NoSuchDecode]",
              std::string(200, '\x80')});
    Page pictures; // two small pictures on a text page
    pictures.images.push_back({GreyImage(20, 20), {100, 0, 0, 100, 50, 50}});
    pictures.images.push_back({GreyImage(20, 20), {100, 0, 0, 100, 300, 400}});
    return {
        {"whole_page_gives_its_resolution",
         {testsupport::pdfs::FullPage(GreyImage(300, 150), 144, 72)},
         0,
         true,
         150,
         150,
         ""},
        {"small_margin_still_the_scan", {margin}, 0, true, 200 * 72 / 190.0, 100 * 72 / 95.0, ""},
        {"quarter_turn_measured_along_the_image",
         {turned},
         0,
         true,
         200 * 72 / 400.0,
         100 * 72 / 100.0,
         ""},
        {"strips_not_read", {strips}, 0, false, 0, 0, "strips", true},
        {"layered_not_read", {layered}, 0, false, 0, 0, "layered", true},
        {"masked_scan_not_read",
         {testsupport::pdfs::FullPage(masked, 612, 792)},
         0,
         false,
         0,
         0,
         "mask",
         true},
        {"inline_scan_not_read", {inlineScan}, 0, false, 0, 0, "inline image", true},
        {"lab_scan_not_read",
         {testsupport::pdfs::FullPage(lab, 612, 792)},
         0,
         false,
         0,
         0,
         "colour space /Lab",
         true},
        {"unknown_filter_not_read",
         {testsupport::pdfs::FullPage(unknownFilter, 612, 792)},
         0,
         false,
         0,
         0,
         "filter /NoSuchDecode",
         true},
        {"small_picture_kept", {logo}, 0, false, 0, 0, "no image covers"},
        {"small_pictures_kept", {pictures}, 0, false, 0, 0, "no image covers"},
        {"text_only_kept", {text}, 0, false, 0, 0, "no image covers"},
        {"shared_image_cleaned_once",
         {testsupport::pdfs::FullPage(shared, 612, 792),
          testsupport::pdfs::FullPage(shared, 612, 792)},
         1,
         false,
         0,
         0,
         "page 1's too"},
    };
}

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FindsTheScanOrSaysWhyNot) {
    const PlacementCase &c = GetParam();
    std::string error;
    auto document = Open(BuildPdf(c.pages), error);
    ASSERT_TRUE(document) << error;
    pdf::PageScan scan;
    for (uint32_t p = 0; p < c.page; ++p) {
        CxImage earlier;
        ASSERT_TRUE(document->ReadPage(p, earlier, scan, error)) << error;
    }
    CxImage image;
    ASSERT_TRUE(document->ReadPage(c.page, image, scan, error)) << error;
    EXPECT_EQ(scan.found, c.found) << scan.note;
    if (c.found) {
        EXPECT_NEAR(scan.xDpi, c.xDpi, 1e-9);
        EXPECT_NEAR(scan.yDpi, c.yDpi, 1e-9);
        EXPECT_EQ(image.GetXDPI(), static_cast<int32_t>(c.xDpi + 0.5));
    } else {
        EXPECT_NE(scan.note.find(c.inNote), std::string::npos) << scan.note;
        EXPECT_EQ(scan.unreadable, c.unreadable) << scan.note;
        EXPECT_FALSE(image.IsValid());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, Placement, testing::ValuesIn(PlacementCases()),
                         testsupport::CaseName());

// A viewer reads pages in any order and more than once: a page keeps its scan however
// often it is read, and a scan drawn on two pages still belongs to the first.
TEST(ScannedDocument, APageReadAgainKeepsItsScan) {
    auto shared = GreyImage(60, 40);
    std::string error;
    auto document = Open(BuildPdf({testsupport::pdfs::FullPage(shared, 612, 792),
                                   testsupport::pdfs::FullPage(shared, 612, 792)}),
                         error);
    ASSERT_TRUE(document) << error;
    pdf::PageScan scan;
    for (uint32_t page : {0u, 0u, 1u, 0u}) {
        CxImage image;
        ASSERT_TRUE(document->ReadPage(page, image, scan, error)) << error;
        EXPECT_EQ(scan.found, page == 0) << "page " << page << ": " << scan.note;
    }
}

std::string Written(pdf::ScannedDocument &document) {
    std::FILE *file = std::tmpfile();
    std::string error;
    EXPECT_TRUE(document.Write(file, error)) << error;
    std::string bytes;
    std::rewind(file);
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// A cleaned page replaces the scan as Group 4; the text drawn over it, the second page
// (which has no scan), the document information and the outline come through unchanged.
TEST(ScannedDocument, WritesTheCleanedPageBackAndKeepsTheRest) {
    Page first = testsupport::pdfs::FullPage(GreyImage(40, 20, 90), 288, 144);
    first.moreContent = "BT 3 Tr /F1 12 Tf 10 10 Td (hidden words) Tj ET\n";
    Page second;
    second.moreContent = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n";
    const std::string file = BuildPdf({first, second}, {}, [](QPDF &qpdf) {
        QPDFObjectHandle info = QPDFObjectHandle::parse("<< /Title (A scanned book) >>");
        qpdf.getTrailer().replaceKey("/Info", qpdf.makeIndirectObject(info));
        qpdf.getRoot().replaceKey("/Outlines", qpdf.makeIndirectObject(QPDFObjectHandle::parse(
                                                   "<< /Type /Outlines /Count 0 >>")));
    });
    std::string error;
    auto document = Open(file, error);
    ASSERT_TRUE(document) << error;
    CxImage page;
    pdf::PageScan scan;
    ASSERT_TRUE(document->ReadPage(0, page, scan, error)) << error;
    ASSERT_TRUE(scan.found) << scan.note;

    CxImage cleaned;
    ASSERT_NE(cleaned.Create(40, 20, 1, CXIMAGE_FORMAT_TIF), nullptr);
    cleaned.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    cleaned.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    for (uint32_t x = 0; x < 40; ++x)
        cleaned.SetPixelIndex(x, (x * 7) % 20, 1);
    ASSERT_TRUE(document->ReplacePage(0, cleaned, error)) << error;
    const std::string out = Written(*document);

    QPDF reread;
    reread.processMemoryFile("out", out.data(), out.size());
    auto pages = QPDFPageDocumentHelper(reread).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].getObjectHandle().getKey("/MediaBox").unparse(), "[ 0 0 288 144 ]");
    EXPECT_NE(pages[0].getObjectHandle().getKey("/Contents").getStreamData()->getSize(), 0u);
    std::string firstContent;
    {
        auto data = pages[0].getObjectHandle().getKey("/Contents").getStreamData();
        firstContent.assign(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    }
    EXPECT_NE(firstContent.find("(hidden words) Tj"), std::string::npos);
    EXPECT_EQ(reread.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(),
              "A scanned book");
    EXPECT_TRUE(reread.getRoot().getKey("/Outlines").isDictionary());
    QPDFObjectHandle image = pages[0].getImages().begin()->second;
    EXPECT_EQ(image.getDict().getKey("/Filter").unparse(), "/CCITTFaxDecode");
    EXPECT_EQ(image.getDict().getKey("/DecodeParms").getKey("/K").getIntValue(), -1);
    EXPECT_EQ(image.getDict().getKey("/ColorSpace").unparse(), "/DeviceGray");

    auto again = Open(out, error);
    ASSERT_TRUE(again) << error;
    CxImage read;
    ASSERT_TRUE(again->ReadPage(0, read, scan, error)) << error;
    ASSERT_TRUE(scan.found) << scan.note;
    ASSERT_EQ(read.GetBpp(), 1u);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            ASSERT_EQ(read.GetPixelColor(x, y).rgbRed, cleaned.GetPixelColor(x, y).rgbRed)
                << x << "," << y;
}

struct RefusalCase {
    std::string name;
    std::function<std::string()> file;
    std::string inError;
};

std::string Encrypted(const char *userPassword) {
    return BuildPdf({testsupport::pdfs::FullPage(GreyImage(40, 20), 288, 144)},
                    [=](QPDFWriter &writer) {
                        writer.setR6EncryptionParameters(userPassword, "owner", true, true, true,
                                                         true, true, true, qpdf_r3p_full, true);
                    });
}

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysWhy) {
    std::string error;
    EXPECT_FALSE(Open(GetParam().file(), error));
    EXPECT_NE(error.find(GetParam().inError), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    testing::Values(
        RefusalCase{"encrypted_openly", [] { return Encrypted(""); }, "qpdf --decrypt"},
        RefusalCase{"encrypted_with_password", [] { return Encrypted("secret"); },
                    "qpdf --decrypt"},
        RefusalCase{"cut_in_its_header",
                    [] {
                        return BuildPdf({testsupport::pdfs::FullPage(GreyImage(40, 20), 288, 144)})
                            .substr(0, 40);
                    },
                    "qpdf"},
        RefusalCase{"not_a_pdf", [] { return std::string("GIF89a not a PDF at all"); }, "qpdf"}),
    testsupport::CaseName());

// A file cut short inside its scan is repaired as readers do, but the page cannot be read:
// a page is never half decoded, nor copied broken into a "cleaned" document.
TEST(ScannedDocument, FileCutInsideItsScanFailsThePage) {
    const std::string whole =
        BuildPdf({testsupport::pdfs::FullPage(GreyImage(400, 300), 288, 144)});
    const size_t image = whole.find("stream\n", whole.find("/Width 400"));
    ASSERT_NE(image, std::string::npos);
    std::string error;
    auto document = Open(whole.substr(0, image + 7 + 1000), error);
    if (!document) { // nothing left to repair from: qpdf's reason
        EXPECT_NE(error.find("qpdf"), std::string::npos) << error;
        return;
    }
    CxImage page;
    pdf::PageScan scan;
    EXPECT_FALSE(document->ReadPage(0, page, scan, error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
}

// An image that several pages draw is cleaned on the first page whose scan it is, in
// whatever order the pages are read: the answer never depends on the workers' timing.
TEST(ScannedDocument, SharedImageBelongsToItsFirstPageWhateverTheReadingOrder) {
    auto shared = GreyImage(60, 40);
    Page logo; // page 1 draws the image small: it is not that page's scan
    logo.images.push_back({shared, {100, 0, 0, 100, 50, 50}});
    const std::string file = BuildPdf({logo, testsupport::pdfs::FullPage(shared, 612, 792),
                                       testsupport::pdfs::FullPage(shared, 612, 792),
                                       testsupport::pdfs::FullPage(shared, 612, 792)});
    for (const std::vector<uint32_t> &order :
         {std::vector<uint32_t>{0, 1, 2, 3}, std::vector<uint32_t>{3, 2, 1, 0},
          std::vector<uint32_t>{2, 0, 3, 1}}) {
        std::string error;
        auto document = Open(file, error);
        ASSERT_TRUE(document) << error;
        std::vector<pdf::PageScan> scans(4);
        for (uint32_t page : order) {
            CxImage image;
            ASSERT_TRUE(document->ReadPage(page, image, scans[page], error)) << error;
        }
        EXPECT_FALSE(scans[0].found);
        EXPECT_FALSE(scans[0].unreadable);
        EXPECT_TRUE(scans[1].found) << scans[1].note;
        EXPECT_FALSE(scans[1].sameAsPage);
        for (uint32_t page : {2u, 3u}) {
            EXPECT_FALSE(scans[page].found);
            EXPECT_FALSE(scans[page].unreadable);
            EXPECT_EQ(scans[page].sameAsPage, std::optional<uint32_t>(1));
            EXPECT_NE(scans[page].note.find("page 2's too"), std::string::npos);
        }
        // Only looking: the page's scan is read all the same.
        CxImage image;
        pdf::PageScan scan;
        ASSERT_TRUE(document->ReadPage(3, image, scan, error, true)) << error;
        EXPECT_TRUE(scan.found);
        EXPECT_EQ(scan.sameAsPage, std::optional<uint32_t>(1));
        EXPECT_EQ(image.GetWidth(), 60u);
    }
}

// Colour kept: the scan's stream is written with its own bytes and filter entry, whatever
// form that takes ([/FlateDecode], as ImageMagick writes it, included); so are the
// document's other streams, compressed or not.
TEST(ScannedDocument, KeptScanAndOtherStreamsKeepTheirBytes) {
    std::string samples;
    for (int i = 0; i < 40 * 20; ++i)
        samples += static_cast<char>(i % 7 == 0 ? 20 : 230);
    auto scan = std::make_shared<Image>(
        Image{"/Width 40 /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter "
              "[/FlateDecode]",
              testsupport::pdfs::Flate(samples)});
    Page first = testsupport::pdfs::FullPage(scan, 288, 144);
    first.moreContent = "BT /F1 12 Tf 10 10 Td (plain words) Tj ET\n";
    const std::string file = BuildPdf({first});
    std::string error;
    auto document = Open(file, error);
    ASSERT_TRUE(document) << error;
    CxImage page;
    pdf::PageScan found;
    ASSERT_TRUE(document->ReadPage(0, page, found, error)) << error;
    ASSERT_TRUE(found.found) << found.note;
    EXPECT_EQ(found.encoding, "/FlateDecode");
    CxImage region;
    ASSERT_NE(region.Create(40, 20, 1, CXIMAGE_FORMAT_TIF), nullptr);
    region.SetPaletteColor(0, MakeRGBQuad(255, 255, 255));
    region.SetPaletteColor(1, MakeRGBQuad(0, 0, 0));
    for (uint32_t y = 0; y < 20; ++y)
        region.SetPixelIndex(0, y, 1);
    ASSERT_TRUE(document->PaintRegion(0, region, MakeRGBQuad(255, 255, 255), error)) << error;
    const std::string out = Written(*document);

    QPDF original, reread;
    original.processMemoryFile("in", file.data(), file.size());
    reread.processMemoryFile("out", out.data(), out.size());
    auto raw = [](QPDFObjectHandle stream) {
        auto data = stream.getRawStreamData();
        return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    };
    QPDFObjectHandle before =
        QPDFPageDocumentHelper(original).getAllPages()[0].getImages().begin()->second;
    QPDFObjectHandle after;
    for (auto item : QPDFPageDocumentHelper(reread).getAllPages()[0].getImages())
        if (!item.second.getDict().getKey("/ImageMask").isBool())
            after = item.second;
    ASSERT_TRUE(after.isInitialized());
    EXPECT_EQ(after.getDict().getKey("/Filter").unparse(), "[ /FlateDecode ]");
    EXPECT_EQ(raw(after), raw(before));
    // The page's own content stream, stored uncompressed, stays so.
    EXPECT_NE(out.find("(plain words) Tj"), std::string::npos);
}

} // namespace
