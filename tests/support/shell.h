// Running other programs from a test (pdfinfo, pdfimages, img2pdf, ocrmypdf) and the small
// file chores around them: a quoted path for the command line, a file's text, a fresh
// folder of the test's own.
#ifndef TRIMORA_TESTS_SUPPORT_SHELL_H
#define TRIMORA_TESTS_SUPPORT_SHELL_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

struct ShellResult {
    int status = -1;    // as pclose gives it; -1 when the command could not be started
    std::string output; // standard output and standard error together
};

inline ShellResult RunShell(const std::string &command) {
    ShellResult result;
    std::FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

// The tests' own paths hold no quote, so single quotes keep spaces and the like whole.
inline std::string Quote(const std::filesystem::path &path) {
    return "'" + path.string() + "'";
}

inline std::string ReadText(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An empty folder `prefix-name-PID` under the test framework's temporary folder, emptied
// first if an earlier run left it. The process number keeps two runs of the same test at
// once (two checkouts, two CTest jobs) out of each other's files.
inline std::filesystem::path FreshFolder(const std::string &prefix, const std::string &name) {
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                   (prefix + "-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace testsupport

#endif
