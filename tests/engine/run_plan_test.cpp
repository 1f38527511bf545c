// The plan of a run: sizes, counts and open flags, worked out once from the settings.
#include "engine/run_plan.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// testSizeKB is the nominal size, while fileBytes counts the whole blocks that are really written,
// so the two can differ in either direction.
struct PlanCase {
    const char* name;
    RunSettings settings;
    std::int32_t testSizeKB;
    std::int32_t blockCount;
    std::int32_t randomOperations;
    std::int32_t randomLineBlocks;
    std::uint64_t fileBytes;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanSizes : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanSizes, CountsFollowTheSettings) {
    const PlanCase& c = GetParam();
    const std::optional<RunPlan> plan = PlanRun(c.settings);
    // Has to stop the test, as the lines below dereference the plan.
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->testSizeKB, c.testSizeKB);
    EXPECT_EQ(plan->blockSizeKB, c.settings.blockSizeKB);
    EXPECT_EQ(plan->blockSizeBytes, c.settings.blockSizeKB * 1024);
    EXPECT_EQ(plan->blockCount, c.blockCount);
    EXPECT_EQ(plan->randomOperationCount, c.randomOperations);
    EXPECT_EQ(plan->randomLineBlockCount, c.randomLineBlocks);
    EXPECT_EQ(plan->FileBytes(), c.fileBytes);
    // The blocks count twice, for the sequential write and read, and the random operations once:
    // 10 MB in blocks of 64 KB gives (2 * 160 + 16) * 65536 = 22020096 bytes. The casts come
    // before the multiplication because a run of 1 GB already exceeds 32 signed bits.
    EXPECT_EQ(plan->MovedBytes(), (2 * static_cast<std::uint64_t>(c.blockCount) +
                                   static_cast<std::uint64_t>(c.randomOperations)) *
                                      static_cast<std::uint64_t>(c.settings.blockSizeKB) * 1024);
}

RunSettings Sizes(std::int32_t testSizeMB, std::int32_t blockSizeKB) {
    RunSettings settings;
    settings.testSizeMB = testSizeMB;
    settings.blockSizeKB = blockSizeKB;
    return settings;
}

// Blocks are the whole quotient and random operations a tenth of them, but at least one: 10240 /
// 64 is 160 blocks and 16 operations, while 10240 / 3000 is 3 blocks and still 1 operation.
// randomLineBlocks is the same tenth without that minimum, hence 0 for the small counts. A block
// of 20000 KB raises the size to 20000 + 1024 = 21024 KB, yet only 20000 * 1024 bytes are written.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanSizes,
    testing::Values(PlanCase{"TenMBOf64KB", Sizes(10, 64), 10240, 160, 16, 16, 10485760},
                    // A block larger than the file: one block and a megabyte, not rounded.
                    PlanCase{"BlockLargerThanFile", Sizes(10, 20000), 21024, 1, 1, 0, 20480000},
                    PlanCase{"BlockEqualToFile", Sizes(10, 10240), 10240, 1, 1, 0, 10485760},
                    // Three whole blocks; the rest of the nominal size is never written.
                    PlanCase{"BlockNotDividingFile", Sizes(10, 3000), 10240, 3, 1, 0, 9216000},
                    PlanCase{"OneGigabyte", Sizes(1024, 64), 1048576, 16384, 1638, 1638,
                             1073741824},
                    PlanCase{"LargestTestSize", Sizes(kLargestTestSizeMB, 64),
                             kLargestTestSizeMB * 1024, kLargestTestSizeMB * 16,
                             kLargestTestSizeMB * 16 / 10, kLargestTestSizeMB * 16 / 10,
                             static_cast<std::uint64_t>(kLargestTestSizeMB) * 1048576}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The two sets of flags are kept apart because the optimised mode gives a different access hint to
// the sequential phases and to the random one.
struct FlagsCase {
    const char* name;
    CacheMode mode;
    bool optimise;
    DWORD sequentialFlags;
    DWORD randomFlags;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const FlagsCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanFlags : public testing::TestWithParam<FlagsCase> {};

TEST_P(PlanFlags, EachPhaseOpensWithTheFlagsOfTheCacheMode) {
    const FlagsCase& c = GetParam();
    RunSettings settings = Sizes(10, 64);
    settings.cacheMode = c.mode;
    settings.optimise = c.optimise;
    const std::optional<RunPlan> plan = PlanRun(settings);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->sequentialFlags, c.sequentialFlags);
    EXPECT_EQ(plan->randomFlags, c.randomFlags);
}

// Only the enabled mode with optimise gives two different values; the temporary mode ignores the
// option just as the disabled one does. The comparison is of the whole value, so an extra flag
// fails as well.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlanFlags,
    testing::Values(
        FlagsCase{"Disabled", CacheMode::Disabled, false, FILE_FLAG_NO_BUFFERING,
                  FILE_FLAG_NO_BUFFERING},
        // The optimise box is grey outside the enabled mode and counts for nothing there.
        FlagsCase{"DisabledIgnoresOptimise", CacheMode::Disabled, true, FILE_FLAG_NO_BUFFERING,
                  FILE_FLAG_NO_BUFFERING},
        FlagsCase{"Temp", CacheMode::Temp, true, FILE_ATTRIBUTE_TEMPORARY,
                  FILE_ATTRIBUTE_TEMPORARY},
        FlagsCase{"EnabledOptimised", CacheMode::Enabled, true, FILE_FLAG_SEQUENTIAL_SCAN,
                  FILE_FLAG_RANDOM_ACCESS},
        FlagsCase{"EnabledPlain", CacheMode::Enabled, false, FILE_ATTRIBUTE_NORMAL,
                  FILE_ATTRIBUTE_NORMAL}),
    [](const testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::int32_t testSizeMB;
    std::int32_t blockSizeKB;
    PlanRefusal refusal;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanRefusals : public testing::TestWithParam<RefusalCase> {};

// CheckSizes names the reason and PlanRun just returns no plan; both are asked with the same sizes
// so that they cannot drift apart.
TEST_P(PlanRefusals, SizesOutOfRangeGiveNoPlan) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(CheckSizes(c.testSizeMB, c.blockSizeKB), c.refusal);
    EXPECT_FALSE(PlanRun(Sizes(c.testSizeMB, c.blockSizeKB)).has_value());
}

// The limits themselves are allowed: one above is refused here, and PlanSizes plans the largest
// test size. A test of 0 MB is the odd case: CheckSizes answers None and there is still no plan,
// so None alone does not promise one and callers have to look at the optional.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PlanRefusals,
    testing::Values(
        RefusalCase{"BlockOfZero", 10, 0, PlanRefusal::BlockTooSmall},
        RefusalCase{"NegativeBlock", 10, -64, PlanRefusal::BlockTooSmall},
        RefusalCase{"TestTooLarge", kLargestTestSizeMB + 1, 64, PlanRefusal::TestTooLarge},
        RefusalCase{"BlockTooLarge", 10, kLargestBlockSizeKB + 1, PlanRefusal::BlockTooLarge},
        RefusalCase{"TestOfZero", 0, 64, PlanRefusal::None}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Uses values that the cases above do not check, to show that PlanRun carries them into the plan
// unchanged.
TEST(PlanOptions, FlushAndRandomModeAreCarried) {
    RunSettings settings = Sizes(10, 64);
    settings.cacheMode = CacheMode::Enabled;
    settings.flush = true;
    settings.randomReadWrite = false;
    const std::optional<RunPlan> plan = PlanRun(settings);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->flush);
    EXPECT_FALSE(plan->randomReadWrite);
    // TestSizeRaised takes the size that was asked for in MB. The plan for 10 MB keeps 10240 KB
    // and was not raised; with blocks of 20000 KB it becomes 21024 KB and was.
    EXPECT_FALSE(plan->TestSizeRaised(10));
    EXPECT_TRUE(PlanRun(Sizes(10, 20000))->TestSizeRaised(10));
}

} // namespace
