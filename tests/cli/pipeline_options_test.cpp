// The page-pipeline options of `trimora clean`: defaults, accepted values and usage errors.
#include <gtest/gtest.h>

#include "clean_options.h"

namespace {

using cleaning::ThresholdRule;
using cli::ParseCleanOptions;

TEST(PipelineOptions, DefaultsAreAdaptiveFinishedAndGuardedAtAQuarter) {
    std::string error;
    auto options = ParseCleanOptions({"scans"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->pipeline.settings.threshold.rule, ThresholdRule::Adaptive);
    EXPECT_FALSE(options->pipeline.settings.peelOnly);
    EXPECT_TRUE(options->pipeline.settings.sheet);
    EXPECT_EQ(options->pipeline.settings.maxBandPercent, 25u);
    EXPECT_TRUE(options->pipeline.showRemovedDir.empty());
    EXPECT_FALSE(options->pipeline.shard);
}

TEST(PipelineOptions, AcceptedValues) {
    std::string error;
    auto options =
        ParseCleanOptions({"--threshold=140", "--peel-only", "--max-band", "30", "--show-removed",
                           "red", "--shard=2/4", "--no-sheet", "a.tif"},
                          error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->pipeline.settings.threshold.rule, ThresholdRule::Fixed);
    EXPECT_EQ(options->pipeline.settings.threshold.level, 140);
    EXPECT_TRUE(options->pipeline.settings.peelOnly);
    EXPECT_FALSE(options->pipeline.settings.sheet);
    EXPECT_EQ(options->pipeline.settings.maxBandPercent, 30u);
    EXPECT_EQ(options->pipeline.showRemovedDir, "red");
    ASSERT_TRUE(options->pipeline.shard);
    EXPECT_EQ(options->pipeline.shard->index, 2u);
    EXPECT_EQ(options->pipeline.shard->count, 4u);
    ASSERT_TRUE(ParseCleanOptions({"--threshold", "nearest", "a"}, error));
    EXPECT_EQ(
        ParseCleanOptions({"--threshold", "nearest", "a"}, error)->pipeline.settings.threshold.rule,
        ThresholdRule::Nearest);
}

TEST(PipelineOptions, UsageErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--threshold", "0", "a"}, {"--threshold", "256", "a"}, {"--threshold", "otsu", "a"},
        {"--max-band", "0", "a"},  {"--max-band", "51", "a"},   {"--max-band", "x", "a"},
        {"--peel-only=yes", "a"},  {"--show-removed=", "a"},    {"--shard", "3/2", "a"},
        {"--no-sheet=no", "a"},    {"a", "--threshold"}};
    for (const auto &arguments : bad) {
        std::string error;
        EXPECT_FALSE(ParseCleanOptions(arguments, error)) << testing::PrintToString(arguments);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
