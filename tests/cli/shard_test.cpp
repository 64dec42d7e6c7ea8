// Shares of a collection (--shard K/N): every file in exactly one share whatever order the
// inputs come in, and the shares' cleaned pages together are the whole run's.
#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "image_writer.h"
#include "shard.h"
#include "test_data.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using cli::InputFile;
using cli::pipeline::SelectShard;
using cli::pipeline::Shard;

std::vector<InputFile> Files(std::vector<std::string> names) {
    std::vector<InputFile> files;
    for (const auto &name : names)
        files.push_back({name, fs::path(name).filename()});
    return files;
}

TEST(Shard, EveryFileInExactlyOneShareWhateverTheInputOrder) {
    const auto forward =
        Files({"a/1.tif", "a/2.tif", "b/3.tif", "b/4.tif", "c.tif", "d.tif", "e.tif"});
    auto backward = forward;
    std::reverse(backward.begin(), backward.end());
    for (unsigned count : {1u, 2u, 3u, 7u, 9u}) {
        std::multiset<std::string> seen;
        for (unsigned index = 1; index <= count; ++index) {
            auto share = SelectShard(forward, {index, count});
            auto same = SelectShard(backward, {index, count});
            ASSERT_EQ(share.size(), same.size());
            for (size_t i = 0; i < share.size(); ++i) {
                EXPECT_EQ(share[i].path, same[i].path);
                seen.insert(share[i].path.string());
            }
        }
        EXPECT_EQ(seen.size(), forward.size()) << count << " shares";
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), forward.size());
    }
}

TEST(Shard, Parsing) {
    Shard shard;
    std::string error;
    ASSERT_TRUE(cli::pipeline::ParseShard("2/5", shard, error));
    EXPECT_EQ(shard.index, 2u);
    EXPECT_EQ(shard.count, 5u);
    for (const char *bad : {"0/3", "4/3", "1/0", "3", "/3", "1/", "a/b", "1/3x", "-1/3"})
        EXPECT_FALSE(cli::pipeline::ParseShard(bad, shard, error)) << bad;
}

TEST(Shard, SharesCleanTheWholeCollectionBetweenThem) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "in" / "sub");
    CxImage page;
    ASSERT_NE(page.Create(120, 90, 1, CXIMAGE_FORMAT_PNG), nullptr);
    for (uint32_t y = 0; y < 90; ++y)
        for (uint32_t x = 0; x < 120; ++x)
            page.SetPixelIndex(x, y, x < 20 || (x * y) % 11 == 0 ? 0 : 1);
    std::string error;
    for (const char *name : {"a.png", "b.png", "sub/c.png", "sub/d.png", "e.png"})
        ASSERT_TRUE(imaging::SaveImage(page, (dir / "in" / name).string(), error)) << error;

    std::set<std::string> outputs;
    for (const char *shard : {"1/3", "2/3", "3/3"}) {
        auto run = testsupport::RunTool({"clean", "-q", "--shard", shard, "-f", "png", "-o",
                                         (dir / "out").string(), (dir / "in").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        size_t before = outputs.size();
        for (const auto &entry : fs::recursive_directory_iterator(dir / "out"))
            if (entry.is_regular_file())
                outputs.insert(fs::relative(entry.path(), dir / "out").string());
        EXPECT_GT(outputs.size(), before) << "share " << shard << " cleaned nothing new";
    }
    EXPECT_EQ(outputs,
              (std::set<std::string>{"a.png", "b.png", "e.png", "sub/c.png", "sub/d.png"}));
    // More shares than files: an empty share is no failure.
    auto empty = testsupport::RunTool(
        {"clean", "-q", "--shard", "9/9", "-o", (dir / "none").string(), (dir / "in").string()});
    EXPECT_EQ(empty.status, 0) << empty.output;
}

} // namespace
