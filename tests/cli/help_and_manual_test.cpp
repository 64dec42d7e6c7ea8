// The help texts and the manual page trimora(1) tell the same story: the top-level help
// names what a new user looks for first (PDFs, --keep-color, the manual), and the manual
// page, written by hand, describes every option that `trimora clean --help` lists.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tool_runner.h"

namespace {

using testsupport::RunTool;

std::set<std::string> LongOptions(const std::string &text) {
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]*[a-z]");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        options.insert(it->str());
    return options;
}

// The manual page's text with roff's escaped hyphens made plain.
std::string ManualText() {
    std::ifstream in(std::filesystem::path(TRIMORA_SOURCE_DIR) / "docs" / "trimora.1");
    std::string roff(std::istreambuf_iterator<char>(in), {});
    return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}

TEST(Help, TheTopLevelHelpNamesPdfsKeepColorAndTheManual) {
    auto run = RunTool({"--help"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char *phrase : {"scanned PDFs", "book.clean.pdf", "--keep-color", "man trimora"})
        EXPECT_NE(run.output.find(phrase), std::string::npos) << phrase << "\n" << run.output;
}

TEST(Manual, DescribesEveryOptionOfClean) {
    auto run = RunTool({"clean", "--help"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::set<std::string> options = LongOptions(run.output);
    ASSERT_GT(options.size(), 10u) << run.output;
    const std::string manual = ManualText();
    ASSERT_FALSE(manual.empty());
    for (const std::string &option : options)
        EXPECT_NE(manual.find(option), std::string::npos) << option << " is not in trimora.1";
}

} // namespace
