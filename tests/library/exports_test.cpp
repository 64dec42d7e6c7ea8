// The library's dynamic symbol table offers exactly the five TR_ functions: every other
// symbol stays inside, so callers cannot come to depend on it.
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Names of the defined dynamic symbols of a shared library, as nm lists them.
std::set<std::string> DefinedDynamicSymbols(const std::string &library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

TEST(Exports, ExactlyTheFiveFunctions) {
    std::set<std::string> expected = {"TR_Init", "TR_Done", "TR_Run", "TR_GetRemoveBordersImage",
                                      "TR_DestroyRemoveBordersImage"};
    EXPECT_EQ(DefinedDynamicSymbols(TRIMORA_LIBRARY_FILE), expected);
}

} // namespace
