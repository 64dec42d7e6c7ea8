// `trimora clean` on odd and damaged scanned PDFs, made in the test from img2pdf's output
// with qpdf: a damaged scan fails its file with the page and the reason and leaves nothing
// under the output's name; a scan the tool cannot read is copied, counted apart from the
// cleaned pages and from the pages with no scan, and makes the run fail; filter chains in
// front of an image codec and one-entry filter arrays are read; an image shared by two
// pages gets one answer. `info` and `convert` read the same scans.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../pdf/pdf_fixtures.h"
#include "case_name.h"
#include "ccitt_strip.h"
#include "image_writer.h"
#include "scan_fixtures.h"
#include "shell.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadText;
using testsupport::RunTool;
namespace pdfs = testsupport::pdfs;

std::string Shell(const std::string &command, int *status = nullptr) {
    testsupport::ShellResult result = testsupport::RunShell(command);
    if (status != nullptr)
        *status = result.status;
    return result.output;
}

fs::path FreshFolder(const std::string &name) {
    return testsupport::FreshFolder("pdf-odd", name);
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The generated scan (a band on the left and the top) as a file img2pdf embeds as it is:
// "tif" Group 4, "jpg" grey JPEG, "png" colour PNG (Flate).
fs::path SaveScanFile(const fs::path &folder, const std::string &extension, unsigned seed) {
    CxImage scan;
    testsupport::scans::MakeScan(scan, 200, 160, seed);
    CxImage page;
    if (extension == "tif") {
        page.Copy(scan);
    } else {
        const uint32_t bpp = extension == "jpg" ? 8 : 24;
        page.Create(200, 160, bpp, CXIMAGE_FORMAT_PNG);
        if (bpp == 8)
            page.SetGrayPalette();
        for (uint32_t y = 0; y < 160; ++y)
            for (uint32_t x = 0; x < 200; ++x) {
                const bool dark = scan.GetPixelIndex(x, y) == 1;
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
    const fs::path path = folder / ("scan" + std::to_string(seed) + "." + extension);
    testsupport::scans::SaveScan(page, path);
    return path;
}

// img2pdf's PDF of the scans, one page each, then `change` applied to each page's image
// with qpdf (its raw bytes, filter and parameters) before the file is written back with
// every other byte as it was.
using Surgery = std::function<void(uint32_t page, QPDFObjectHandle image)>;

std::string Img2pdf(const fs::path &folder, const std::vector<std::string> &extensions,
                    const Surgery &change = {}) {
    fs::create_directories(folder);
    std::string images;
    for (size_t i = 0; i < extensions.size(); ++i)
        images += " " + Quote(SaveScanFile(folder, extensions[i], static_cast<unsigned>(i + 1)));
    const fs::path made = folder / "img2pdf.pdf";
    int status = -1;
    const std::string output = Shell("img2pdf -o " + Quote(made) + images, &status);
    EXPECT_EQ(status, 0) << output;
    const std::string bytes = ReadText(made);
    for (const auto &entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    if (!change)
        return bytes;
    QPDF qpdf;
    qpdf.processMemoryFile("img2pdf", bytes.data(), bytes.size());
    auto pages = QPDFPageDocumentHelper(qpdf).getAllPages();
    for (uint32_t p = 0; p < pages.size(); ++p)
        change(p, pages[p].getImages().begin()->second);
    QPDFWriter writer(qpdf);
    writer.setOutputMemory();
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
}

std::string Raw(QPDFObjectHandle image) {
    auto data = image.getRawStreamData();
    return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
}

// New raw bytes under the image's own filter and parameters.
void SetRaw(QPDFObjectHandle image, const std::string &bytes) {
    QPDFObjectHandle dict = image.getDict();
    image.replaceStreamData(bytes, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
}

// Bytes from the middle third replaced: by noise, or by zeros.
std::string Overwritten(std::string bytes, bool zeros) {
    std::mt19937 noise(5);
    for (size_t i = bytes.size() / 3; i < 2 * bytes.size() / 3; ++i)
        bytes[i] = zeros ? '\0' : static_cast<char>(noise() & 255);
    return bytes;
}

Surgery OnPage(uint32_t page, std::function<void(QPDFObjectHandle)> change) {
    return [=](uint32_t p, QPDFObjectHandle image) {
        if (p == page)
            change(image);
    };
}

// A page of the fixtures' own making, for what img2pdf does not make: text, shared images.
std::shared_ptr<pdfs::Image> Group4Image(unsigned seed) {
    CxImage scan;
    testsupport::scans::MakeScan(scan, 200, 160, seed);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(imaging::EncodeGroup4Strip(scan, bytes, error)) << error;
    return std::make_shared<pdfs::Image>(
        pdfs::Image{"/Width 200 /Height 160 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter "
                    "/CCITTFaxDecode /DecodeParms << /K -1 /Columns 200 >>",
                    std::string(bytes.begin(), bytes.end())});
}

// The count the summary line gives for `what` ("cleaned", "kept as", "not cleaned").
int Count(const std::string &output, const std::string &what) {
    std::smatch match;
    if (std::regex_search(output, match, std::regex("([0-9]+) pages? " + what)))
        return std::stoi(match[1].str());
    return 0;
}

struct OddCase {
    std::string name;
    std::function<std::string(const fs::path &folder)> file;
    int status;
    bool written;
    std::string outcome; // in the report
    int cleaned, kept, notCleaned;
    std::string inOutput;
};

class OddPdf : public testing::TestWithParam<OddCase> {};

TEST_P(OddPdf, GivesTheOutcomeCountsAndExitStatus) {
    const OddCase &c = GetParam();
    const fs::path folder = FreshFolder(c.name);
    WriteBytes(folder / "book.pdf", c.file(folder));
    const fs::path report = folder.string() + ".json";
    auto run = RunTool(
        {"clean", "--overwrite", "--report", report.string(), (folder / "book.pdf").string()});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.inOutput), std::string::npos) << run.output;
    EXPECT_NE(ReadText(report).find("\"outcome\": \"" + c.outcome + "\""), std::string::npos)
        << ReadText(report);
    EXPECT_EQ(Count(run.output, "cleaned from"), c.cleaned) << run.output;
    EXPECT_EQ(Count(run.output, "kept as"), c.kept) << run.output;
    EXPECT_EQ(Count(run.output, "not cleaned"), c.notCleaned) << run.output;
    if (c.written) {
        ASSERT_TRUE(fs::exists(folder / "book.clean.pdf")) << run.output;
        int status = -1;
        const std::string check =
            Shell("qpdf --check " + Quote(folder / "book.clean.pdf"), &status);
        EXPECT_EQ(status, 0) << check;
    } else {
        // Nothing under the output's name, and no temporary file left beside it.
        EXPECT_EQ(testsupport::scans::FilesIn(folder), std::vector<fs::path>{folder / "book.pdf"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddPdf,
    testing::Values(
        OddCase{"group4_cut_to_half",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"tif"}, OnPage(0, [](QPDFObjectHandle image) {
                                       const std::string raw = Raw(image);
                                       SetRaw(image, raw.substr(0, raw.size() / 2));
                                   }));
                },
                1, false, "failed", 0, 0, 0, "breaks off or is damaged"},
        OddCase{"group4_noise_on_page_2",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"tif", "tif"}, OnPage(1, [](QPDFObjectHandle image) {
                                       SetRaw(image, Overwritten(Raw(image), false));
                                   }));
                },
                1, false, "failed", 0, 0, 0, "page 2: its image cannot be decoded"},
        OddCase{"jpeg_zeros_in_its_data",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"jpg"}, OnPage(0, [](QPDFObjectHandle image) {
                                       SetRaw(image, Overwritten(Raw(image), true));
                                   }));
                },
                1, false, "failed", 0, 0, 0, "Corrupt JPEG data"},
        OddCase{"jpeg_cut_to_half",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"jpg"}, OnPage(0, [](QPDFObjectHandle image) {
                                       const std::string raw = Raw(image);
                                       SetRaw(image, raw.substr(0, raw.size() / 2));
                                   }));
                },
                1, false, "failed", 0, 0, 0, "Premature end of JPEG file"},
        // A colour space the tool lacks: copied, counted apart, and the run fails.
        OddCase{"lab_scan_beside_a_good_page",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"png", "tif"}, OnPage(0, [](QPDFObjectHandle image) {
                                       image.getDict().replaceKey(
                                           "/ColorSpace",
                                           QPDFObjectHandle::parse(
                                               "[/Lab << /WhitePoint [0.9505 1 1.089] >>]"));
                                   }));
                },
                1, true, "partly cleaned", 1, 0, 1, "page 1: not cleaned"},
        // OCRmyPDF's PDF/A and ghostscript store JPEG scans so.
        OddCase{"flate_in_front_of_dct",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"jpg"}, OnPage(0, [](QPDFObjectHandle image) {
                                       image.replaceStreamData(
                                           pdfs::Flate(Raw(image)),
                                           QPDFObjectHandle::parse("[/FlateDecode /DCTDecode]"),
                                           QPDFObjectHandle::newNull());
                                   }));
                },
                0, true, "cleaned", 1, 0, 0, "done: 1 page cleaned"},
        OddCase{"hex_in_front_of_ccitt",
                [](const fs::path &folder) {
                    return Img2pdf(
                        folder, {"tif"}, OnPage(0, [](QPDFObjectHandle image) {
                            QPDFObjectHandle parms = QPDFObjectHandle::newArray();
                            parms.appendItem(QPDFObjectHandle::newNull());
                            // img2pdf writes [<< ... >>] already.
                            QPDFObjectHandle own = image.getDict().getKey("/DecodeParms");
                            parms.appendItem(own.isArray() ? own.getArrayItem(0) : own);
                            image.replaceStreamData(
                                pdfs::Hex(Raw(image)),
                                QPDFObjectHandle::parse("[/ASCIIHexDecode /CCITTFaxDecode]"),
                                parms);
                        }));
                },
                0, true, "cleaned", 1, 0, 0, "done: 1 page cleaned"},
        // One-entry arrays, as ImageMagick writes the filter.
        OddCase{"one_entry_filter_arrays",
                [](const fs::path &folder) {
                    return Img2pdf(folder, {"png"}, OnPage(0, [](QPDFObjectHandle image) {
                                       QPDFObjectHandle dict = image.getDict();
                                       QPDFObjectHandle parms = dict.getKey("/DecodeParms");
                                       image.replaceStreamData(
                                           Raw(image), QPDFObjectHandle::parse("[/FlateDecode]"),
                                           parms.isNull() ? parms
                                                          : QPDFObjectHandle::newArray({parms}));
                                   }));
                },
                0, true, "cleaned", 1, 0, 0, "done: 1 page cleaned"},
        OddCase{"text_page_beside_a_scan",
                [](const fs::path &) {
                    pdfs::Page text;
                    text.moreContent = "BT /F1 12 Tf 72 700 Td (Contents) Tj ET\n";
                    return pdfs::BuildPdf({pdfs::FullPage(Group4Image(1), 48, 38.4), text});
                },
                0, true, "cleaned", 1, 1, 0, "page 2: kept as it was: no image covers"},
        OddCase{"one_image_on_two_pages",
                [](const fs::path &) {
                    auto shared = Group4Image(1);
                    return pdfs::BuildPdf(
                        {pdfs::FullPage(shared, 48, 38.4), pdfs::FullPage(shared, 48, 38.4)});
                },
                0, true, "cleaned", 2, 0, 0, "done: 2 pages cleaned"}),
    testsupport::CaseName());

// Quiet: a page whose scan was not cleaned still shows, and the run still fails.
TEST(OddPdfQuiet, NotCleanedPageShowsEvenWhenQuiet) {
    const fs::path folder = FreshFolder("quiet");
    WriteBytes(folder / "book.pdf", Img2pdf(folder, {"png"}, [](uint32_t, QPDFObjectHandle image) {
                   image.getDict().replaceKey("/ColorSpace",
                                              QPDFObjectHandle::parse("[/Lab << /WhitePoint "
                                                                      "[0.9505 1 1.089] >>]"));
               }));
    auto run = RunTool({"clean", "-q", (folder / "book.pdf").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("not cleaned: the image's colour space /Lab is not supported"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("done:"), std::string::npos) << run.output;
}

// Colour kept: the scan's stream stays byte for byte with the filter entry it had, a chain or
// a one-entry array; only the white stencil is added.
TEST(OddPdfKeepColour, ScanBytesStayWhateverTheFilterEntry) {
    for (const std::string filter : {"[/FlateDecode]", "[/FlateDecode /DCTDecode]"}) {
        const fs::path folder = FreshFolder("keep-bytes");
        const bool dct = filter.find("DCT") != std::string::npos;
        WriteBytes(folder / "book.pdf",
                   Img2pdf(folder, {dct ? "jpg" : "png"}, [&](uint32_t, QPDFObjectHandle image) {
                       QPDFObjectHandle dict = image.getDict();
                       QPDFObjectHandle parms = dict.getKey("/DecodeParms");
                       image.replaceStreamData(
                           dct ? pdfs::Flate(Raw(image)) : Raw(image),
                           QPDFObjectHandle::parse(filter),
                           parms.isNull() ? parms : QPDFObjectHandle::newArray({parms}));
                   }));
        auto run = RunTool({"clean", "--keep-color", (folder / "book.pdf").string()});
        ASSERT_EQ(run.status, 0) << filter << ": " << run.output;
        QPDF before, after;
        before.processFile((folder / "book.pdf").c_str());
        after.processFile((folder / "book.clean.pdf").c_str());
        QPDFObjectHandle original =
            QPDFPageDocumentHelper(before).getAllPages()[0].getImages().begin()->second;
        int kept = 0;
        for (auto item : QPDFPageDocumentHelper(after).getAllPages()[0].getImages()) {
            if (item.second.getDict().getKey("/ImageMask").isBool())
                continue; // the stencil
            ++kept;
            EXPECT_EQ(item.second.getDict().getKey("/Filter").unparse(),
                      original.getDict().getKey("/Filter").unparse());
            EXPECT_TRUE(Raw(item.second) == Raw(original))
                << filter << ": the scan's bytes changed";
        }
        EXPECT_EQ(kept, 1) << filter;
    }
}

// The same shared image gives the same answer, and the same output, on every run.
TEST(OddPdfShared, SameAnswerEveryRun) {
    const fs::path folder = FreshFolder("shared");
    auto shared = Group4Image(2);
    WriteBytes(
        folder / "book.pdf",
        pdfs::BuildPdf({pdfs::FullPage(Group4Image(1), 48, 38.4), pdfs::FullPage(shared, 48, 38.4),
                        pdfs::FullPage(shared, 48, 38.4), pdfs::FullPage(shared, 48, 38.4)}));
    std::string first;
    for (int run = 0; run < 4; ++run) {
        auto result = RunTool({"clean", "--overwrite", "-j", "2", "--report",
                               (folder / "r.json").string(), (folder / "book.pdf").string()});
        ASSERT_EQ(result.status, 0) << result.output;
        std::string report = ReadText(folder / "r.json");
        // Only the times may differ: the PDF, its /ID included, is the same file every run.
        report = std::regex_replace(report, std::regex("\"seconds\": [0-9.]+"), "");
        EXPECT_NE(report.find("\"page\": 3, \"ok\": true, \"kept\": true, \"cleaned\": true, "
                              "\"cleaned_as_page\": 2"),
                  std::string::npos)
            << report;
        report += ReadText(folder / "book.clean.pdf");
        if (run == 0)
            first = report;
        else
            EXPECT_TRUE(report == first) << "run " << run << " differs";
    }
    // Colour kept: every page that shows the shared scan gets the white stencil over it.
    auto kept = RunTool({"clean", "--keep-color", "-j", "2", "-o", (folder / "kept").string(),
                         (folder / "book.pdf").string()});
    ASSERT_EQ(kept.status, 0) << kept.output;
    const std::string list = Shell("pdfimages -list " + Quote(folder / "kept" / "book.pdf"));
    const std::regex stencil(" stencil ");
    EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), stencil),
                            std::sregex_iterator()),
              4)
        << list;
}

// OCRmyPDF's PDF/A output (its JPEG behind Flate, by ghostscript) is cleaned.
TEST(OddPdfProducers, OcrmypdfPdfaIsCleaned) {
    int status = -1;
    Shell("ocrmypdf --version", &status);
    if (status != 0)
        GTEST_SKIP() << "ocrmypdf is not installed";
    const fs::path folder = FreshFolder("pdfa");
    WriteBytes(folder / "scan.pdf", Img2pdf(folder, {"jpg"}));
    // No OCR is needed here, only ghostscript's PDF/A.
    const std::string made =
        Shell("ocrmypdf -q --output-type pdfa --tesseract-timeout 0 " + Quote(folder / "scan.pdf") +
                  " " + Quote(folder / "book.pdf"),
              &status);
    ASSERT_EQ(status, 0) << made;
    std::remove((folder / "scan.pdf").c_str());
    auto run = RunTool({"clean", (folder / "book.pdf").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("1 page cleaned"), std::string::npos) << run.output;
    const std::string list = Shell("pdfimages -list " + Quote(folder / "book.clean.pdf"));
    EXPECT_NE(list.find("ccitt"), std::string::npos) << list;
}

// `info` shows each page's scan, or why there is none; `convert --page N` reads it.
TEST(OddPdfInspection, InfoAndConvertReadThePagesScans) {
    const fs::path folder = FreshFolder("inspect");
    pdfs::Page text;
    text.moreContent = "BT /F1 12 Tf 72 700 Td (Contents) Tj ET\n";
    WriteBytes(folder / "book.pdf",
               pdfs::BuildPdf({pdfs::FullPage(Group4Image(1), 48, 38.4), text}));
    auto info = RunTool({"info", (folder / "book.pdf").string()});
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("book.pdf: PDF, 2 pages"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("book.pdf page 1: scan 200 x 160, 1 bit, 300 x 300 dpi, "
                               "/CCITTFaxDecode"),
              std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("book.pdf page 2: no scan: no image covers the page"),
              std::string::npos)
        << info.output;

    auto convert = RunTool({"convert", "--page", "1", (folder / "book.pdf").string(),
                            (folder / "page1.pbm").string()});
    ASSERT_EQ(convert.status, 0) << convert.output;
    CxImage scan;
    testsupport::scans::MakeScan(scan, 200, 160, 1);
    const fs::path expected = folder / "expected.pbm";
    std::string error;
    ASSERT_TRUE(imaging::SaveImage(scan, expected.string(), error)) << error;
    EXPECT_EQ(testsupport::scans::PageBits(folder / "page1.pbm", 0),
              testsupport::scans::PageBits(expected, 0));

    convert = RunTool({"convert", "--page", "2", (folder / "book.pdf").string(),
                       (folder / "page2.pbm").string()});
    EXPECT_EQ(convert.status, 1) << convert.output;
    EXPECT_NE(convert.output.find("page 2 has no scan to read"), std::string::npos)
        << convert.output;
    convert = RunTool({"convert", "--page", "3", (folder / "book.pdf").string(),
                       (folder / "page3.pbm").string()});
    EXPECT_EQ(convert.status, 1) << convert.output;
    EXPECT_NE(convert.output.find("there is no page 3: the file has 2 pages"), std::string::npos)
        << convert.output;
    EXPECT_FALSE(fs::exists(folder / "page2.pbm"));
    EXPECT_FALSE(fs::exists(folder / "page3.pbm"));

    // A damaged page and an unreadable scan make info fail, with the page named.
    WriteBytes(folder / "odd.pdf",
               Img2pdf(folder / "made", {"png", "tif"}, [](uint32_t page, QPDFObjectHandle image) {
                   if (page == 0)
                       image.getDict().replaceKey(
                           "/ColorSpace", QPDFObjectHandle::parse("[/Lab << /WhitePoint [0.9505 1 "
                                                                  "1.089] >>]"));
                   else
                       SetRaw(image, Raw(image).substr(0, 40));
               }));
    info = RunTool({"info", (folder / "odd.pdf").string()});
    EXPECT_EQ(info.status, 1) << info.output;
    EXPECT_NE(info.output.find("odd.pdf page 1: a scan that cannot be read: the image's colour "
                               "space /Lab is not supported"),
              std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("odd.pdf page 2: its image cannot be decoded"), std::string::npos)
        << info.output;
}

} // namespace
