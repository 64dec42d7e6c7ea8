// The output sinks on their own: a multi-page TIFF gets its pages in page order whatever
// order and threads they come from, and lets go of every page it held; one file per page
// appear all together at the commit; a sink dropped before its commit, or one whose name
// is taken meanwhile, leaves nothing of its own behind.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "output_sinks.h"
#include "run_inspection.h"
#include "scan_fixtures.h"
#include "test_data.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EverythingIn;
using testsupport::TempDir;
using testsupport::scans::MakeScan;
using testsupport::scans::PageBits;

std::unique_ptr<CxImage> Page(unsigned seed) {
    auto page = std::make_unique<CxImage>();
    MakeScan(*page, 64, 48, seed);
    return page;
}

std::vector<uint8_t> Bits(unsigned seed) {
    auto page = Page(seed);
    std::vector<uint8_t> bits;
    for (uint32_t y = 0; y < page->GetHeight(); ++y)
        for (uint32_t x = 0; x < page->GetWidth(); ++x)
            bits.push_back(static_cast<uint8_t>(page->GetPixelIndex(x, y)));
    return bits;
}

TEST(MultiPageTiffSink, AppendsInPageOrderFromAnyThreadAndHoldsNothingAfter) {
    TempDir dir;
    const fs::path target = dir / "book.tif";
    constexpr uint32_t kPages = 12;
    std::atomic<int> held{0};
    auto sink = cli::MakeMultiPageTiffSink(target, false, kPages, [&](int d) { held += d; });
    // Backwards, from three threads at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int page = kPages - 1 - t; page >= 0; page -= 3) {
                cli::SinkFailure failure;
                EXPECT_TRUE(sink->AddPage(page, Page(page + 1), nullptr, failure))
                    << failure.reason;
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_TRUE(EverythingIn(dir.path()).size() <= 1u); // at most the hidden file
    cli::PlacedOutput placed;
    cli::SinkFailure failure;
    ASSERT_TRUE(sink->Commit(placed, failure)) << failure.reason;
    EXPECT_EQ(placed.files, std::vector<std::string>{target.string()});
    EXPECT_EQ(held.load(), 0);
    for (uint32_t page = 0; page < kPages; ++page)
        EXPECT_EQ(PageBits(target, page), Bits(page + 1)) << "page " << page + 1;
    EXPECT_EQ(EverythingIn(dir.path()), std::vector<fs::path>{target});
}

TEST(MultiPageTiffSink, DroppedBeforeItsCommitLeavesNothingAndLetsGoOfItsPages) {
    TempDir dir;
    std::atomic<int> held{0};
    {
        auto sink =
            cli::MakeMultiPageTiffSink(dir / "book.tif", false, 4, [&](int d) { held += d; });
        cli::SinkFailure failure;
        ASSERT_TRUE(sink->AddPage(0, Page(1), nullptr, failure));
        ASSERT_TRUE(sink->AddPage(2, Page(3), nullptr, failure)); // waits for page 2
        EXPECT_EQ(held.load(), 1);
    }
    EXPECT_EQ(held.load(), 0);
    EXPECT_TRUE(EverythingIn(dir.path()).empty());
}

// A name that another program takes while the pages are written is kept, whatever kind
// of output was on its way to it.
TEST(Sinks, ANameTakenMeanwhileIsKeptAndTheCommitFails) {
    TempDir dir;
    struct Kind {
        const char *name;
        std::function<std::unique_ptr<cli::PageSink>(const fs::path &)> make;
        std::vector<fs::path> names;
    };
    const std::vector<Kind> kinds = {
        {"tiff",
         [](const fs::path &d) {
             return cli::MakeMultiPageTiffSink(d / "out.tif", false, 2, [](int) {});
         },
         {"out.tif"}},
        {"pdf",
         [](const fs::path &d) { return cli::MakeNewPdfSink(d / "out.pdf", false); },
         {"out.pdf"}},
        {"page files",
         [](const fs::path &d) {
             cli::PageFilesPlan plan;
             plan.names = {d / "out-p0001.png", d / "out-p0002.png"};
             plan.single = d / "out.png";
             plan.input = d / "in.tif";
             plan.format = imaging::ImageFileFormat::Png;
             return cli::MakePageFilesSink(plan);
         },
         {"out-p0001.png", "out-p0002.png"}},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = dir / kind.name;
        fs::create_directories(folder);
        auto sink = kind.make(folder);
        cli::SinkFailure failure;
        ASSERT_TRUE(sink->AddPage(0, Page(1), nullptr, failure)) << failure.reason;
        ASSERT_TRUE(sink->AddPage(1, Page(2), nullptr, failure)) << failure.reason;
        // Another program takes the last name while the pages wait.
        const fs::path taken = folder / kind.names.back();
        std::ofstream(taken) << "theirs";
        cli::PlacedOutput placed;
        EXPECT_FALSE(sink->Commit(placed, failure));
        EXPECT_NE(failure.reason.find("appeared"), std::string::npos) << failure.reason;
        EXPECT_TRUE(placed.files.empty());
        sink.reset();
        EXPECT_EQ(EverythingIn(folder), std::vector<fs::path>{taken});
        std::ifstream in(taken);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "theirs");
    }
}

} // namespace
