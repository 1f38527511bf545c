// The texts a phase's figures turn into, from the bytes the phase moved.
#include "engine/result_lines.h"
#include "engine/run_plan.h"
#include "support/case_names.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct LineCase {
    std::uint32_t elapsedMs;
    std::uint64_t movedBytes;
    const char* expected;
};

inline std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.movedBytes << " bytes in " << c.elapsedMs << "ms";
}

class ResultLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ResultLineTest, FormatsMegabytesSecondsAndSinglePrecisionRate) {
    EXPECT_EQ(ResultLine(GetParam().movedBytes, GetParam().elapsedMs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultLineTest,
    testing::Values(LineCase{12340, 1073741824, "1024MB in 12.34s = 83.0MB per second"},
                    // 253.75 exactly in single precision; a double rate would print 253.7.
                    LineCase{800, 212860928, "203MB in 0.80s = 253.8MB per second"},
                    // The random phase of 1024 MB in 64 KB blocks: 1638 blocks.
                    LineCase{3456, 107347968, "102MB in 3.46s = 29.6MB per second"},
                    // Three blocks of 3000 KB: 9000 KB moved, not the 10 MB asked for.
                    LineCase{1000, 9216000, "8MB in 1.00s = 8.8MB per second"},
                    // A time read as unsigned past 2^31 ms still gives a line.
                    LineCase{0x80000000u, 1073741824, "1024MB in 2147483.65s = 0.0MB per second"}),
    PrintedCaseName());

// Sizes against what a completed phase moves, its line and its rate: a block size that divides
// the size moves it all; one that does not moves whole blocks only; a block larger than the file
// makes it one block and a megabyte.
struct MovedCase {
    const char* name;
    std::int32_t testSizeMB;
    std::int32_t blockSizeKB;
    std::uint64_t sequentialBytes;
    std::uint64_t randomBytes;
    const char* sequentialLine; // after 1000 ms
    const char* randomLine;     // after 100 ms
};

void PrintTo(const MovedCase& c, std::ostream* os) {
    *os << c.name;
}

class MovedBytesTest : public testing::TestWithParam<MovedCase> {};

TEST_P(MovedBytesTest, LinesAndRatesComeFromTheBytesMoved) {
    const MovedCase& c = GetParam();
    RunSettings settings;
    settings.testSizeMB = c.testSizeMB;
    settings.blockSizeKB = c.blockSizeKB;
    const std::optional<RunPlan> plan = PlanRun(settings);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->PhaseBytes(TimedPhase::Write), c.sequentialBytes);
    EXPECT_EQ(plan->PhaseBytes(TimedPhase::Read), c.sequentialBytes);
    EXPECT_EQ(plan->PhaseBytes(TimedPhase::Random), c.randomBytes);
    EXPECT_EQ(ResultLine(plan->PhaseBytes(TimedPhase::Write), 1000), c.sequentialLine);
    EXPECT_EQ(ResultLine(plan->PhaseBytes(TimedPhase::Random), 100), c.randomLine);
    EXPECT_FLOAT_EQ(RateMBPerSecond(c.sequentialBytes, 1000),
                    static_cast<float>(c.sequentialBytes / 1048576.0));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MovedBytesTest,
    testing::Values(
        MovedCase{"Divides", 10, 64, 10485760, 1048576, "10MB in 1.00s = 10.0MB per second",
                  "1MB in 0.10s = 10.0MB per second"},
        MovedCase{"DividesInTenths", 1000, 64, 1048576000, 104857600,
                  "1000MB in 1.00s = 1000.0MB per second", "100MB in 0.10s = 1000.0MB per second"},
        MovedCase{"DoesNotDivide", 10, 3000, 9216000, 3072000, "8MB in 1.00s = 8.8MB per second",
                  "2MB in 0.10s = 29.3MB per second"},
        MovedCase{"BlockLargerThanTheFile", 10, 20000, 20480000, 20480000,
                  "19MB in 1.00s = 19.5MB per second", "19MB in 0.10s = 195.3MB per second"}),
    [](const testing::TestParamInfo<MovedCase>& info) { return std::string(info.param.name); });

TEST(RateTest, NoElapsedMillisecondGivesNoRate) {
    EXPECT_EQ(RateMBPerSecond(1048576, 0), 0.0f);
}

TEST(InterimTextTest, FillsKilobytesMillisecondsAndWholeRate) {
    EXPECT_EQ(InterimText(640, 250), "Measured thus far: 640KB in 250ms = ~2MB/s");
    EXPECT_EQ(InterimText(0, 16), "Measured thus far: 0KB in 16ms = ~0MB/s");
    EXPECT_EQ(InterimText(128, 0), "Measured thus far: 128KB in 0ms = ~0MB/s");
}

} // namespace
