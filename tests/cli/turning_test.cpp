// `trimora clean --deskew` and `--rotate auto` end to end: the options and their usage
// errors; an image page lying on its side and tilted comes out upright and straight, and
// the report and the picture of what was removed say so; in a PDF (made by tesseract,
// with its text layer, and by img2pdf, without) a page with a text layer is not
// straightened unless forced, since its words would no longer lie on their ink, and a
// page stood upright is turned by its /Rotate, its scan's pixels kept in their rows.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../cleaning/text_page.h"
#include "clean_options.h"
#include "deskew.h"
#include "page_turning.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "shell.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using cleaning::DeskewMode;
using cleaning::RotateMode;
using testsupport::Quote;
using testsupport::RunTool;
using Command = testsupport::ShellResult;

Command Shell(const std::string &command) {
    return testsupport::RunShell(command);
}

// The drawn text page tilted clockwise by `degrees`, then turned clockwise by `quarters`,
// saved as a 1-bit PNG at 150 dpi.
void SaveTextPage(const fs::path &path, double degrees, int quarters) {
    cleaning::PixPtr upright = testsupport::DrawTextPage();
    ASSERT_TRUE(upright);
    cleaning::PixPtr tilted = cleaning::TurnedPix(upright.get(), degrees);
    cleaning::PixPtr turned(pixRotateOrth(tilted.get(), quarters));
    CxImage page(CXIMAGE_FORMAT_PNG);
    testsupport::TextPageImage(turned.get(), 1, page);
    page.SetXDPI(150);
    page.SetYDPI(150);
    testsupport::scans::SaveScan(page, path);
}

QJsonObject FirstPage(const fs::path &report) {
    return testsupport::ReportObject(report)["files"]
        .toArray()[0]
        .toObject()["pages"]
        .toArray()[0]
        .toObject();
}

TEST(TurningOptions, AreOffByDefaultAndTakeTheirValues) {
    struct Case {
        std::vector<std::string> arguments;
        DeskewMode deskew;
        RotateMode rotate;
    };
    const Case cases[] = {
        {{"a.tif"}, DeskewMode::Off, RotateMode::Off},
        {{"--deskew", "a.tif"}, DeskewMode::On, RotateMode::Off},
        {{"--deskew=force", "a.tif"}, DeskewMode::Force, RotateMode::Off},
        {{"--deskew", "--deskew=off", "a.tif"}, DeskewMode::Off, RotateMode::Off},
        {{"--rotate", "auto", "a.tif"}, DeskewMode::Off, RotateMode::Auto},
        {{"--rotate=auto", "--deskew", "a.tif"}, DeskewMode::On, RotateMode::Auto},
    };
    for (const Case &c : cases) {
        std::string error;
        auto options = cli::ParseCleanOptions(c.arguments, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->pipeline.settings.turning.deskew, c.deskew)
            << testing::PrintToString(c.arguments);
        EXPECT_EQ(options->pipeline.settings.turning.rotate, c.rotate)
            << testing::PrintToString(c.arguments);
        EXPECT_EQ(options->inputs, std::vector<std::string>{"a.tif"});
    }
    for (const std::vector<std::string> &bad : {std::vector<std::string>{"--deskew=yes", "a"},
                                                {"--rotate", "left", "a"},
                                                {"--rotate", "90", "a"},
                                                {"a", "--rotate"}}) {
        std::string error;
        EXPECT_FALSE(cli::ParseCleanOptions(bad, error)) << testing::PrintToString(bad);
        EXPECT_FALSE(error.empty());
    }
}

TEST(TurningImages, SidewaysTiltedPageComesOutUprightStraightAndReported) {
    testsupport::TempDir dir;
    SaveTextPage(dir.path() / "page.png", 5, 3);
    auto run = RunTool({"clean", "--rotate", "auto", "--deskew", "--report",
                        (dir.path() / "r.json").string(), "--show-removed",
                        (dir.path() / "pictures").string(), "-o", (dir.path() / "out").string(),
                        (dir.path() / "page.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const QJsonObject page = FirstPage(dir.path() / "r.json");
    EXPECT_EQ(page["rotation"].toObject()["degrees"].toInt(), 90);
    EXPECT_TRUE(page["deskew"].toObject()["turned"].toBool());
    EXPECT_NEAR(page["deskew"].toObject()["angle"].toDouble(), -5, 0.1);
    EXPECT_EQ(page["width"].toInt(), testsupport::kTextPageWidth);
    CxImage cleaned;
    ASSERT_TRUE(cleaned.Load((dir.path() / "out" / "page.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_LE(std::fabs(testsupport::MeasuredSkew(cleaned)), 0.1);
    EXPECT_TRUE(fs::exists(dir.path() / "pictures" / "page.removed.png"));
}

// The page's image, extracted losslessly by pdfimages, as its bytes.
std::vector<uint8_t> StoredImage(const fs::path &pdf) {
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-image");
    Command extract = Shell("pdfimages -png " + Quote(pdf) + " " + Quote(stem));
    EXPECT_EQ(extract.status, 0) << extract.output;
    return testsupport::ReadBytes(stem.string() + "-000.png");
}

std::string PdfInfoField(const fs::path &pdf, const std::string &field) {
    Command info = Shell("pdfinfo " + Quote(pdf));
    std::smatch match;
    std::regex line(field + ": *([^\\n]*)");
    return std::regex_search(info.output, match, line) ? match[1].str() : "";
}

TEST(TurningPdfs, PageWithATextLayerIsNotStraightenedUnlessForced) {
    testsupport::TempDir dir;
    SaveTextPage(dir.path() / "page.png", 3, 0);
    Command ocr = Shell("tesseract " + Quote(dir.path() / "page.png") + " " +
                        Quote(dir.path() / "book") + " -l eng pdf");
    ASSERT_EQ(ocr.status, 0) << ocr.output;
    const fs::path book = dir.path() / "book.pdf";
    const std::string text = Shell("pdftotext " + Quote(book) + " -").output;
    ASSERT_NE(text.find("letters"), std::string::npos) << text;

    ASSERT_EQ(RunTool({"clean", "-o", (dir.path() / "plain").string(), book.string()}).status, 0);
    auto held = RunTool({"clean", "--deskew", "--report", (dir.path() / "held.json").string(), "-o",
                         (dir.path() / "held").string(), book.string()});
    ASSERT_EQ(held.status, 0) << held.output;
    const QJsonObject deskew = FirstPage(dir.path() / "held.json")["deskew"].toObject();
    EXPECT_FALSE(deskew["turned"].toBool());
    EXPECT_NE(testsupport::Text(deskew["note"]).find("text layer"), std::string::npos);
    EXPECT_EQ(StoredImage(dir.path() / "held" / "book.pdf"),
              StoredImage(dir.path() / "plain" / "book.pdf"));

    auto forced =
        RunTool({"clean", "--deskew=force", "--report", (dir.path() / "forced.json").string(), "-o",
                 (dir.path() / "forced").string(), book.string()});
    ASSERT_EQ(forced.status, 0) << forced.output;
    EXPECT_TRUE(FirstPage(dir.path() / "forced.json")["deskew"].toObject()["turned"].toBool());
    EXPECT_NE(StoredImage(dir.path() / "forced" / "book.pdf"),
              StoredImage(dir.path() / "plain" / "book.pdf"));
    EXPECT_EQ(Shell("pdftotext " + Quote(dir.path() / "forced" / "book.pdf") + " -").output, text);
}

TEST(TurningPdfs, PageWithoutTextIsStraightenedInItsScan) {
    testsupport::TempDir dir;
    SaveTextPage(dir.path() / "page.png", -4, 0);
    ASSERT_EQ(
        Shell("img2pdf -o " + Quote(dir.path() / "book.pdf") + " " + Quote(dir.path() / "page.png"))
            .status,
        0);
    auto run = RunTool({"clean", "--deskew", "--report", (dir.path() / "r.json").string(),
                        (dir.path() / "book.pdf").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(FirstPage(dir.path() / "r.json")["deskew"].toObject()["turned"].toBool());
    Command extract = Shell("pdfimages -png " + Quote(dir.path() / "book.clean.pdf") + " " +
                            Quote(dir.path() / "image"));
    ASSERT_EQ(extract.status, 0) << extract.output;
    CxImage stored;
    ASSERT_TRUE(stored.Load((dir.path() / "image-000.png").c_str(), CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(stored.GetWidth(), static_cast<uint32_t>(testsupport::kTextPageWidth));
    EXPECT_LE(std::fabs(testsupport::MeasuredSkew(stored)), 0.1);
}

TEST(TurningPdfs, SidewaysPageIsTurnedByItsRotateWithItsScanKept) {
    testsupport::TempDir dir;
    SaveTextPage(dir.path() / "page.png", 0, 1); // turned clockwise: it needs a turn back
    ASSERT_EQ(
        Shell("img2pdf -o " + Quote(dir.path() / "book.pdf") + " " + Quote(dir.path() / "page.png"))
            .status,
        0);
    auto run = RunTool({"clean", "--rotate", "auto", "--report", (dir.path() / "r.json").string(),
                        (dir.path() / "book.pdf").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FirstPage(dir.path() / "r.json")["rotation"].toObject()["degrees"].toInt(), 270);
    const fs::path cleaned = dir.path() / "book.clean.pdf";
    EXPECT_EQ(PdfInfoField(cleaned, "Page rot"), "270");
    EXPECT_EQ(PdfInfoField(cleaned, "Page size"),
              PdfInfoField(dir.path() / "book.pdf", "Page size"));
    // pdfimages -list: a header of two lines, then "page num type width height ...".
    Command list = Shell("pdfimages -list " + Quote(cleaned));
    std::istringstream rows(list.output);
    std::string row, page, number, type;
    int width = 0, height = 0;
    std::getline(rows, row);
    std::getline(rows, row);
    rows >> page >> number >> type >> width >> height;
    EXPECT_EQ(width, testsupport::kTextPageHeight) << list.output;
    EXPECT_EQ(height, testsupport::kTextPageWidth) << list.output;
}

} // namespace
