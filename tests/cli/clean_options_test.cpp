// Parsing of the `trimora clean` options: accepted forms and the usage errors.
#include <utility>

#include <gtest/gtest.h>

#include "clean_options.h"

namespace {

using cli::CleanOptions;
using cli::OutputKind;
using cli::ParseCleanOptions;

TEST(CleanOptions, AcceptedForms) {
    std::string error;
    auto options = ParseCleanOptions({"-o", "out", "--format=png", "-j3", "--dpi", "300",
                                      "--overwrite", "-q", "--report", "r.json", "--glob", "*.tif",
                                      "a.tif", "-", "--", "-weird-name.tif"},
                                     error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->outputDir, "out");
    EXPECT_EQ(options->format, OutputKind::Png);
    EXPECT_EQ(options->jobs, 3u);
    EXPECT_EQ(options->dpi, 300);
    EXPECT_TRUE(options->overwrite);
    EXPECT_TRUE(options->quiet);
    EXPECT_EQ(options->reportPath, "r.json");
    EXPECT_EQ(options->glob, "*.tif");
    EXPECT_EQ(options->inputs, (std::vector<std::string>{"a.tif", "-", "-weird-name.tif"}));
}

TEST(CleanOptions, Defaults) {
    std::string error;
    auto options = ParseCleanOptions({"scans"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->format, OutputKind::Tiff);
    EXPECT_EQ(options->jobs, 0u);
    EXPECT_EQ(options->dpi, 0);
    EXPECT_FALSE(options->overwrite);
    EXPECT_TRUE(options->outputDir.empty());
}

TEST(CleanOptions, KeepColourWithJpegOutput) {
    std::string error;
    auto options =
        ParseCleanOptions({"--keep-color", "-f", "jpeg", "--jpeg-quality=75", "a.jpg"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->pipeline.keepColour);
    EXPECT_EQ(options->format, OutputKind::Jpeg);
    EXPECT_EQ(options->jpegQuality, 75);
    EXPECT_STREQ(cli::OutputExtension(options->format), "jpg");
    EXPECT_EQ(options->pipeline.settings.fill, cleaning::RemovedFill::Paper);
}

TEST(CleanOptions, FillChoosesTheRemovedPartsColour) {
    for (const auto &[value, fill] : {std::pair{"white", cleaning::RemovedFill::White},
                                      std::pair{"paper", cleaning::RemovedFill::Paper}}) {
        std::string error;
        auto options =
            ParseCleanOptions({"--keep-color", std::string("--fill=") + value, "a.jpg"}, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->pipeline.settings.fill, fill) << value;
    }
}

TEST(CleanOptions, HelpNeedsNoInput) {
    std::string error;
    auto options = ParseCleanOptions({"--help"}, error);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->help);
}

struct BadCase {
    std::vector<std::string> arguments;
    const char *messagePart;
};

class CleanOptionErrors : public testing::TestWithParam<BadCase> {};

TEST_P(CleanOptionErrors, AreRefusedWithAMessage) {
    std::string error;
    EXPECT_FALSE(ParseCleanOptions(GetParam().arguments, error));
    EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanOptionErrors,
    testing::Values(BadCase{{}, "no input"}, BadCase{{"-o"}, "needs a value"},
                    BadCase{{"a.tif", "--format", "gif"}, "unknown format"},
                    BadCase{{"a.tif", "-j", "0"}, "--jobs"},
                    BadCase{{"a.tif", "--jobs=two"}, "--jobs"},
                    BadCase{{"a.tif", "--dpi", "-5"}, "--dpi"},
                    BadCase{{"a.tif", "--frobnicate"}, "unknown option"},
                    BadCase{{"a.tif", "--overwrite=yes"}, "takes no value"},
                    BadCase{{"a.tif", "-o", ""}, "must not be empty"},
                    BadCase{{"a.tif", "-f", "jpeg"}, "needs --keep-color"},
                    BadCase{{"a.tif", "--keep-color", "--jpeg-quality", "80"}, "-f jpeg only"},
                    BadCase{{"a.tif", "--keep-color", "-f", "jpeg", "--jpeg-quality", "0"},
                            "--jpeg-quality"},
                    BadCase{{"a.tif", "--keep-color=yes"}, "takes no value"},
                    BadCase{{"a.tif", "--fill", "white"}, "--keep-color only"},
                    BadCase{{"a.tif", "--keep-color", "--fill", "grey"}, "paper or white"},
                    BadCase{{"a.tif", "--keep-color", "--fill"}, "needs a value"}));

} // namespace
