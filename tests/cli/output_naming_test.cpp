// Output names of the batch tool.
#include <gtest/gtest.h>

#include "output_naming.h"

namespace {

struct NamingCase {
    const char *path;
    const char *relative;
    const char *outputDir;
    cli::OutputKind format;
    uint32_t page;
    const char *expected;
};

class OutputNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(OutputNaming, FollowsTheInputName) {
    const NamingCase &c = GetParam();
    cli::CleanOptions options;
    options.outputDir = c.outputDir;
    options.format = c.format;
    cli::InputFile input{c.path, c.relative};
    EXPECT_EQ(cli::OutputPathFor(input, options, c.page).string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputNaming,
    testing::Values(
        NamingCase{"scans/a.tif", "a.tif", "", cli::OutputKind::Tiff, 0, "scans/a.clean.tif"},
        NamingCase{"a.jpeg", "a.jpeg", "", cli::OutputKind::Png, 0, "a.clean.png"},
        NamingCase{"book.tif", "book.tif", "", cli::OutputKind::Pbm, 3, "book.clean-p0003.pbm"},
        NamingCase{"scans/x/b.png", "x/b.png", "out", cli::OutputKind::Tiff, 0, "out/x/b.tif"},
        NamingCase{"b.tif", "b.tif", "out", cli::OutputKind::Png, 12, "out/b-p0012.png"},
        NamingCase{"dir.v2/page", "page", "", cli::OutputKind::Tiff, 0, "dir.v2/page.clean.tif"}));

} // namespace
