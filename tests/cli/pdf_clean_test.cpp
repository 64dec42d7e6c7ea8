// `trimora clean` on scanned PDFs, checked with the programs people use on PDFs: PDFs made
// by img2pdf from generated scans (JPEG, PNG grey and colour, Group 4 TIFF, several
// pages), one with an OCR text layer made by ocrmypdf; poppler says that pages, sizes,
// image sizes and resolutions and the text are unchanged and that the band is gone when
// the page is rendered. Encrypted and cut-short files are refused with nothing written, and
// `-f pdf` makes a PDF of image inputs at their physical size.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../pdf/pdf_fixtures.h"
#include "case_name.h"
#include "image_writer.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "shell.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadText;
using testsupport::RunTool;
using Command = testsupport::ShellResult;

Command Shell(const std::string &command) {
    return testsupport::RunShell(command);
}

fs::path FreshFolder(const std::string &name) {
    return testsupport::FreshFolder("pdf-clean", name);
}

// The generated scan (a band on the left and the top) at 1, 8 or 24 bits.
void MakePage(CxImage &page, uint32_t bpp, unsigned seed) {
    CxImage scan;
    testsupport::scans::MakeScan(scan, 200, 160, seed);
    if (bpp == 1) {
        page.Copy(scan);
        return;
    }
    page.Create(scan.GetWidth(), scan.GetHeight(), bpp, CXIMAGE_FORMAT_PNG);
    if (bpp == 8)
        page.SetGrayPalette();
    for (uint32_t y = 0; y < scan.GetHeight(); ++y)
        for (uint32_t x = 0; x < scan.GetWidth(); ++x) {
            bool dark = scan.GetPixelIndex(x, y) == 1;
            if (bpp == 8) {
                page.GetRow(y)[x] = dark ? 20 : 235;
            } else {
                uint8_t *p = page.GetRow(y) + 3 * x;
                p[0] = dark ? 30 : 210, p[1] = dark ? 20 : 235, p[2] = dark ? 10 : 240;
            }
        }
    page.SetXDPI(300);
    page.SetYDPI(300);
}

// The pages' sizes as pdfinfo states them, one line per page.
std::string PageSizes(const fs::path &pdf) {
    Command info = Shell("pdfinfo -f 1 -l 999 " + Quote(pdf));
    EXPECT_EQ(info.status, 0) << info.output;
    std::string sizes;
    std::regex line("Page +[0-9]+ size: *([^\\n]*)");
    for (std::sregex_iterator it(info.output.begin(), info.output.end(), line), end; it != end;
         ++it)
        sizes += (*it)[1].str() + "\n";
    return sizes;
}

// pdfimages -list, one "width height x-ppi y-ppi" per image or stencil mask.
std::vector<std::string> ImageList(const fs::path &pdf, std::vector<std::string> *encodings) {
    Command list = Shell("pdfimages -list " + Quote(pdf));
    EXPECT_EQ(list.status, 0) << list.output;
    std::vector<std::string> rows;
    std::istringstream lines(list.output);
    std::string row;
    while (std::getline(lines, row)) {
        std::istringstream fields(row);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object, id, xppi,
            yppi;
        if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >>
              interp >> object >> id >> xppi >> yppi) ||
            (type != "image" && type != "stencil"))
            continue;
        rows.push_back(width + " " + height + " " + xppi + " " + yppi);
        if (encodings)
            encodings->push_back(enc);
    }
    return rows;
}

// The first page rendered at 300 dpi in grey (a binary PGM), as pixel levels.
std::vector<uint8_t> Render(const fs::path &pdf, uint32_t &width, uint32_t &height) {
    fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-render");
    Command render =
        Shell("pdftoppm -r 300 -gray -f 1 -l 1 -singlefile " + Quote(pdf) + " " + Quote(stem));
    EXPECT_EQ(render.status, 0) << render.output;
    std::string pgm = ReadText(stem.string() + ".pgm");
    std::istringstream header(pgm);
    std::string magic;
    int maxval = 0;
    header >> magic >> width >> height >> maxval;
    header.get();
    size_t offset = static_cast<size_t>(header.tellg());
    if (magic != "P5" || pgm.size() < offset + size_t{width} * height)
        return {};
    return std::vector<uint8_t>(pgm.begin() + static_cast<long>(offset), pgm.end());
}

// The image of page `page` (1-based) as stored, extracted losslessly by pdfimages, as
// PageBits gives it (1 = dark).
std::vector<uint8_t> StoredPageBits(const fs::path &pdf, int page) {
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-image");
    const std::string number = std::to_string(page);
    Command extract = Shell("pdfimages -png -f " + number + " -l " + number + " " + Quote(pdf) +
                            " " + Quote(stem));
    EXPECT_EQ(extract.status, 0) << extract.output;
    return testsupport::scans::PageBits(stem.string() + "-000.png", 0);
}

struct ImageInputCase {
    std::string name;
    std::string extension;
    uint32_t bpp;
    int pages;
};

class CleanScannedPdf : public testing::TestWithParam<ImageInputCase> {};

TEST_P(CleanScannedPdf, KeepsPagesSizesAndResolutionAndTakesTheBand) {
    const ImageInputCase &c = GetParam();
    const fs::path folder = FreshFolder(c.name);
    std::string images;
    for (int p = 0; p < c.pages; ++p) {
        CxImage page;
        MakePage(page, c.bpp, static_cast<unsigned>(p + 1));
        fs::path path = folder / ("page" + std::to_string(p) + "." + c.extension);
        testsupport::scans::SaveScan(page, path);
        images += " " + Quote(path);
    }
    const fs::path book = folder / "book.pdf";
    Command made = Shell("img2pdf -o " + Quote(book) + images);
    ASSERT_EQ(made.status, 0) << made.output;

    const fs::path report = folder / "report.json";
    auto run = RunTool({"clean", "--report", report.string(), book.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path cleaned = folder / "book.clean.pdf";
    ASSERT_TRUE(fs::exists(cleaned)) << run.output;

    EXPECT_EQ(PageSizes(cleaned), PageSizes(book));
    std::vector<std::string> encodings;
    const auto before = ImageList(book, nullptr);
    EXPECT_EQ(before.size(), static_cast<size_t>(c.pages));
    EXPECT_EQ(ImageList(cleaned, &encodings), before);
    for (const std::string &encoding : encodings)
        EXPECT_EQ(encoding, "ccitt");
    EXPECT_NE(ReadText(report).find("\"dpi\": {\"x\": 300.00, \"y\": 300.00}"), std::string::npos);

    uint32_t width = 0, height = 0;
    const auto original = Render(book, width, height);
    const auto result = Render(cleaned, width, height);
    ASSERT_EQ(width, 200u);
    ASSERT_EQ(height, 160u);
    ASSERT_EQ(result.size(), original.size());
    // The band (left 20 columns, top 25 rows) was dark and is white; marks inside stay.
    for (uint32_t y = 30; y < 150; y += 10) {
        EXPECT_LT(original[y * width + 8], 100) << y;
        EXPECT_GT(result[y * width + 8], 200) << y;
    }
    // Each page is exactly what the same scan gives as an image file.
    for (int p = 0; p < c.pages; ++p) {
        const fs::path image = folder / ("page" + std::to_string(p) + "." + c.extension);
        auto alone = RunTool({"clean", "-o", (folder / "alone").string(), image.string()});
        ASSERT_EQ(alone.status, 0) << alone.output;
        const auto expected = testsupport::scans::PageBits(
            folder / "alone" / ("page" + std::to_string(p) + ".tif"), 0);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(StoredPageBits(cleaned, p + 1), expected) << "page " << p + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Img2pdf, CleanScannedPdf,
                         testing::Values(ImageInputCase{"jpeg_grey", "jpg", 8, 1},
                                         ImageInputCase{"jpeg_colour", "jpg", 24, 1},
                                         ImageInputCase{"png_grey", "png", 8, 1},
                                         ImageInputCase{"png_colour", "png", 24, 1},
                                         ImageInputCase{"group4_three_pages", "tif", 1, 3}),
                         testsupport::CaseName());

// --keep-color: the scan stays exactly as it was (its JPEG is not encoded again) and a
// 1-bit stencil over it paints the band in the paper's colour (white with --fill white);
// the rest of the page renders as before.
class KeepColourPdf : public testing::TestWithParam<ImageInputCase> {};

TEST_P(KeepColourPdf, KeepsTheScanAndPaintsTheBandOver) {
    const ImageInputCase &c = GetParam();
    const fs::path folder = FreshFolder("keep-" + c.name);
    CxImage page;
    MakePage(page, c.bpp, 1);
    testsupport::scans::SaveScan(page, folder / ("scan." + c.extension));
    const fs::path book = folder / "book.pdf";
    Command made =
        Shell("img2pdf -o " + Quote(book) + " " + Quote(folder / ("scan." + c.extension)));
    ASSERT_EQ(made.status, 0) << made.output;
    auto run = RunTool({"clean", "--keep-color", book.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path cleaned = folder / "book.clean.pdf";
    auto white = RunTool({"clean", "--keep-color", "--fill", "white", "-o",
                          (folder / "white").string(), book.string()});
    ASSERT_EQ(white.status, 0) << white.output;

    std::vector<std::string> before, after;
    EXPECT_EQ(ImageList(book, &before), std::vector<std::string>{"200 160 300 300"});
    EXPECT_EQ(ImageList(cleaned, &after),
              (std::vector<std::string>{"200 160 300 300", "200 160 300 300"}));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before.at(0)); // the scan's own encoding, untouched
    EXPECT_EQ(after[1], "ccitt");      // the stencil
    EXPECT_NE(Shell("pdfimages -list " + Quote(cleaned)).output.find(" stencil "),
              std::string::npos);

    uint32_t width = 0, height = 0;
    const auto original = Render(book, width, height);
    const auto result = Render(cleaned, width, height);
    const auto whitened = Render(folder / "white" / "book.pdf", width, height);
    ASSERT_EQ(result.size(), original.size());
    ASSERT_EQ(result.size(), size_t{200} * 160);
    ASSERT_EQ(whitened.size(), original.size());
    for (uint32_t y = 30; y < 150; y += 10) {
        const int paper = original[y * width + 190]; // right of the marks, no band there
        EXPECT_LT(original[y * width + 8], 100) << y;
        EXPECT_NEAR(result[y * width + 8], paper, 3) << y;
        EXPECT_EQ(whitened[y * width + 8], 255) << y;
    }
    for (uint32_t y = 50; y < 110; ++y)
        for (uint32_t x = 50; x < 150; ++x)
            ASSERT_EQ(result[y * width + x], original[y * width + x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Img2pdf, KeepColourPdf,
                         testing::Values(ImageInputCase{"colour_jpeg", "jpg", 24, 1},
                                         ImageInputCase{"grey_png", "png", 8, 1},
                                         ImageInputCase{"group4", "tif", 1, 1}),
                         testsupport::CaseName());

// A page whose scan sits under an OCR text layer keeps the text exactly.
TEST(CleanScannedPdfText, TextLayerIsUnchanged) {
    SKIP_IF_MISSING(testsupport::TestDataPath("scans-leptonica/feyn.tif"));
    const fs::path folder = FreshFolder("ocr");
    CxImage page;
    ASSERT_TRUE(page.Load(testsupport::TestDataPath("scans-leptonica/feyn.tif").c_str(),
                          CXIMAGE_FORMAT_TIF));
    // A strip of text with a dark band on its left: small enough for a quick OCR.
    CxImage strip;
    strip.Create(1000, 500, 1, CXIMAGE_FORMAT_TIF);
    strip.SetPaletteColor(0, page.GetPaletteColor(0));
    strip.SetPaletteColor(1, page.GetPaletteColor(1));
    const uint8_t dark = page.GetPaletteColor(0).rgbRed < 128 ? 0 : 1;
    for (uint32_t y = 0; y < 500; ++y)
        for (uint32_t x = 0; x < 1000; ++x)
            strip.SetPixelIndex(x, y, x < 40 ? dark : page.GetPixelIndex(x + 250, y + 350));
    strip.SetXDPI(300);
    strip.SetYDPI(300);
    testsupport::scans::SaveScan(strip, folder / "strip.tif");
    ASSERT_EQ(Shell("img2pdf -o " + Quote(folder / "plain.pdf") + " " + Quote(folder / "strip.tif"))
                  .status,
              0);
    Command ocr = Shell("ocrmypdf -q --output-type pdf -O 0 " + Quote(folder / "plain.pdf") + " " +
                        Quote(folder / "book.pdf"));
    ASSERT_EQ(ocr.status, 0) << ocr.output;
    const std::string text = Shell("pdftotext " + Quote(folder / "book.pdf") + " -").output;
    ASSERT_NE(text.find_first_not_of(" \n\f"), std::string::npos) << "no text was recognised";

    auto run = RunTool({"clean", (folder / "book.pdf").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Shell("pdftotext " + Quote(folder / "book.clean.pdf") + " -").output, text);
    EXPECT_EQ(ImageList(folder / "book.clean.pdf", nullptr),
              ImageList(folder / "book.pdf", nullptr));
}

struct RefusedCase {
    std::string name;
    std::function<std::string(const fs::path &)> file;
    std::string inMessage;
};

std::string Img2pdfBook(const fs::path &folder) {
    CxImage page;
    MakePage(page, 8, 1);
    testsupport::scans::SaveScan(page, folder / "scan.png");
    Shell("img2pdf -o " + Quote(folder / "whole.pdf") + " " + Quote(folder / "scan.png"));
    std::string bytes = ReadText(folder / "whole.pdf");
    fs::remove(folder / "whole.pdf");
    fs::remove(folder / "scan.png");
    return bytes;
}

class RefusedPdf : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPdf, FailsWithTheReasonAndWritesNothing) {
    const fs::path folder = FreshFolder(GetParam().name);
    {
        std::ofstream out(folder / "book.pdf", std::ios::binary);
        out << GetParam().file(folder);
    }
    auto run = RunTool({"clean", (folder / "book.pdf").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(GetParam().inMessage), std::string::npos) << run.output;
    EXPECT_EQ(testsupport::scans::FilesIn(folder), std::vector<fs::path>{folder / "book.pdf"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPdf,
    testing::Values(
        RefusedCase{"encrypted",
                    [](const fs::path &) {
                        return testsupport::pdfs::BuildPdf(
                            {testsupport::pdfs::FullPage(
                                std::make_shared<testsupport::pdfs::Image>(testsupport::pdfs::Image{
                                    "/Width 8 /Height 8 /ColorSpace /DeviceGray "
                                    "/BitsPerComponent 8",
                                    std::string(64, '\x80')}),
                                72, 72)},
                            [](QPDFWriter &writer) {
                                writer.setR6EncryptionParameters("", "owner", true, true, true,
                                                                 true, true, true, qpdf_r3p_full,
                                                                 true);
                            });
                    },
                    "qpdf --decrypt"},
        RefusedCase{"cut_inside_the_scan",
                    [](const fs::path &folder) {
                        std::string whole = Img2pdfBook(folder);
                        return whole.substr(0, whole.size() / 2);
                    },
                    "book.pdf: "},
        RefusedCase{"cut_in_the_header",
                    [](const fs::path &folder) { return Img2pdfBook(folder).substr(0, 20); },
                    "qpdf"}),
    testsupport::CaseName());

// Pages without one scan are copied as they are and said so, in the output and the report.
TEST(CleanScannedPdfKept, PageWithoutScanIsKeptAndReported) {
    const fs::path folder = FreshFolder("kept");
    testsupport::pdfs::Page text;
    text.moreContent = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n";
    {
        std::ofstream out(folder / "book.pdf", std::ios::binary);
        out << testsupport::pdfs::BuildPdf({text});
    }
    auto run = RunTool(
        {"clean", "--report", (folder / "r.json").string(), (folder / "book.pdf").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("kept as it was"), std::string::npos) << run.output;
    EXPECT_NE(ReadText(folder / "r.json").find("\"kept\": true"), std::string::npos);
    EXPECT_EQ(Shell("pdftotext " + Quote(folder / "book.clean.pdf") + " -").output,
              Shell("pdftotext " + Quote(folder / "book.pdf") + " -").output);
}

// The same command run again over a folder skips the PDF it wrote there before as its own
// output, as it skips NAME.clean.tif, instead of taking it for an input whose output would
// replace it; that is so for a scanned PDF and for an image made into a PDF.
class RerunOverAFolder : public testing::TestWithParam<bool> {};

TEST_P(RerunOverAFolder, SkipsTheEarlierCleanPdf) {
    const bool pdfInput = GetParam();
    const fs::path folder = FreshFolder(pdfInput ? "rerun-pdf" : "rerun-image");
    const fs::path scans = folder / "scans";
    fs::create_directories(scans);
    if (pdfInput) {
        std::ofstream(scans / "book.pdf", std::ios::binary) << Img2pdfBook(folder);
    } else {
        CxImage page;
        MakePage(page, 8, 3);
        testsupport::scans::SaveScan(page, scans / "book.png");
    }
    const std::vector<std::string> command = {"clean", "-f", "pdf", scans.string()};
    auto run = RunTool(command);
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path output = scans / "book.clean.pdf";
    ASSERT_TRUE(fs::exists(output));
    const std::string firstSizes = PageSizes(output);

    std::vector<std::string> again = command;
    again.insert(again.begin() + 1, {"--overwrite", "--report", (folder / "r.json").string()});
    run = RunTool(again);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("skipped " + output.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("from 1 file "), std::string::npos) << run.output;
    const QJsonArray skipped = testsupport::ReportObject(folder / "r.json")["skipped"].toArray();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(testsupport::Text(skipped[0].toObject()["input"]), output.string());
    EXPECT_EQ(testsupport::ReportEntries(folder / "r.json").count(output.string()), 0u);
    // Written again from the scan, not from the earlier output: the same page.
    EXPECT_EQ(PageSizes(output), firstSizes);
    EXPECT_EQ(ImageList(output, nullptr).size(), 1u);
    EXPECT_EQ(testsupport::scans::FilesIn(scans).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RerunOverAFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ScannedPdf" : "ImageAsPdf");
                         });

// `-f pdf`: one PDF per image input, a multi-page TIFF giving a multi-page PDF, each page
// at its physical size; a page that states no resolution is taken as 300 dpi.
TEST(CleanToPdf, ImageInputsBecomePdfsAtTheirPhysicalSize) {
    const fs::path folder = FreshFolder("format");
    testsupport::scans::SaveMultiPage(folder / "book.tif", 3, 300, 150);
    CxImage page;
    MakePage(page, 8, 4);
    page.SetResolutionUnknown();
    testsupport::scans::SaveScan(page, folder / "loose.png");
    auto run = RunTool({"clean", "-f", "pdf", "-o", (folder / "out").string(),
                        (folder / "book.tif").string(), (folder / "loose.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // 300 x 150 pixels at 300 dpi: 72 x 36 points; 200 x 160 at the assumed 300: 48 x 38.4.
    EXPECT_EQ(PageSizes(folder / "out" / "book.pdf"), "72 x 36 pts\n72 x 36 pts\n72 x 36 pts\n");
    EXPECT_EQ(PageSizes(folder / "out" / "loose.pdf"), "48 x 38.4 pts\n");
    std::vector<std::string> encodings;
    EXPECT_EQ(ImageList(folder / "out" / "book.pdf", &encodings),
              std::vector<std::string>(3, "300 150 300 300"));
    EXPECT_EQ(encodings, std::vector<std::string>(3, "ccitt"));

    // The PDF's page is the page the TIFF output gets, pixel for pixel.
    run = RunTool({"clean", "-o", (folder / "tiff").string(), (folder / "book.tif").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    for (uint32_t p = 0; p < 3; ++p) {
        const auto tiffBits = testsupport::scans::PageBits(folder / "tiff" / "book.tif", p);
        ASSERT_FALSE(tiffBits.empty());
        EXPECT_EQ(StoredPageBits(folder / "out" / "book.pdf", static_cast<int>(p + 1)), tiffBits)
            << "page " << p + 1;
    }
}

} // namespace

namespace {

// `-f pdf --keep-color`: an image input's page is stored losslessly in its own grey, the
// same pixels as the PNG output of the same options.
TEST(CleanToPdf, KeptColoursAreStoredLosslessly) {
    const fs::path folder = FreshFolder("format-keep");
    CxImage page;
    MakePage(page, 8, 2);
    testsupport::scans::SaveScan(page, folder / "scan.png");
    auto run = RunTool({"clean", "--keep-color", "-f", "pdf", "-o", (folder / "pdf").string(),
                        (folder / "scan.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunTool({"clean", "--keep-color", "-f", "png", "-o", (folder / "png").string(),
                   (folder / "scan.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    Command extract = Shell("pdfimages -png " + Quote(folder / "pdf" / "scan.pdf") + " " +
                            Quote(folder / "stored"));
    ASSERT_EQ(extract.status, 0) << extract.output;
    CxImage stored, expected;
    ASSERT_TRUE(stored.Load((folder / "stored-000.png").c_str(), CXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(expected.Load((folder / "png" / "scan.png").c_str(), CXIMAGE_FORMAT_PNG));
    ASSERT_EQ(stored.GetWidth(), expected.GetWidth());
    ASSERT_EQ(stored.GetHeight(), expected.GetHeight());
    for (uint32_t y = 0; y < stored.GetHeight(); ++y)
        for (uint32_t x = 0; x < stored.GetWidth(); ++x)
            ASSERT_EQ(stored.GetPixelColor(x, y).rgbGreen, expected.GetPixelColor(x, y).rgbGreen)
                << x << "," << y;
    EXPECT_NE(Shell("pdfimages -list " + Quote(folder / "pdf" / "scan.pdf")).output.find(" gray "),
              std::string::npos);
}

} // namespace
