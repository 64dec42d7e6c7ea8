// Names with control characters reach the terminal quoted as GNU tools quote them, so
// that an ESC cannot drive the terminal and a newline cannot break a line; other names
// are printed as they are.
#include <filesystem>

#include <gtest/gtest.h>

#include "case_name.h"
#include "name_quoting.h"
#include "scan_fixtures.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;
using testsupport::TempDir;
using namespace testsupport::scans;

struct QuoteCase {
    const char *name;
    std::string input;
    std::string quoted;
};

class NameQuoting : public testing::TestWithParam<QuoteCase> {};

TEST_P(NameQuoting, MatchesGnuShellEscapeQuoting) {
    EXPECT_EQ(cli::QuoteName(GetParam().input), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameQuoting,
    testing::Values(QuoteCase{"PlainNameUnchanged", "dir/scan 1.png", "dir/scan 1.png"},
                    QuoteCase{"QuoteInPlainNameUnchanged", "it's.png", "it's.png"},
                    QuoteCase{"Newline", "a\nb.png", "'a'$'\\n''b.png'"},
                    QuoteCase{"Escape", "x\x1b[31mred.png", "'x'$'\\033''[31mred.png'"},
                    QuoteCase{"TwoControlsTogether", "a\t\rb", "'a'$'\\t\\r''b'"},
                    QuoteCase{"LeadingControl",
                              "\x7f"
                              "z",
                              "$'\\177''z'"},
                    QuoteCase{"QuoteBesideControl", "it's\n", "'it'\\''s'$'\\n'"}),
    testsupport::CaseName());

TEST(NameQuoting, TheToolNeverPrintsARawControlCharacter) {
    TempDir dir;
    CxImage scan;
    MakeScan(scan, 200, 160, 1);
    const std::string name = "in\x1b[31mred\nline.png";
    SaveScan(scan, dir / name);
    auto run = RunTool({"clean", (dir / name).string(), (dir / "missing\x1b.png").string()});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("/in'$'\\033''[31mred'$'\\n''line.png'"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("/missing'$'\\033''.png'"), std::string::npos) << run.output;
}

} // namespace
