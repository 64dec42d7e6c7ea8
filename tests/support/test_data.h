// Where tests find their inputs: the third-party image suites beside the repository and
// the repository's own files. Tests that need a suite skip, with the path in the message,
// when the suites are not there (a bare clone), instead of failing for the wrong reason.
#ifndef TRIMORA_TEST_DATA_H
#define TRIMORA_TEST_DATA_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

inline std::filesystem::path TestDataPath(const std::string &relative) {
    return std::filesystem::path(TRIMORA_TESTDATA_DIR) / relative;
}

inline std::filesystem::path SourcePath(const std::string &relative) {
    return std::filesystem::path(TRIMORA_SOURCE_DIR) / relative;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// A fresh, empty folder under the system's temporary folder, removed by the destructor.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trimora-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            path_ = buffer.data();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

} // namespace testsupport

// Skips the current test when a third-party suite file or folder is missing.
#define SKIP_IF_MISSING(path)                                                              \
    do {                                                                                   \
        if (!std::filesystem::exists(path))                                                \
            GTEST_SKIP() << "test data not present: " << (path);                           \
    } while (0)

#endif
