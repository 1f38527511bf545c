// varnel-cli sustained --csv: the write's curve against the GB written, with the MB/s of each
// interval.
#include "cli/sustained_csv.h"

#include <gtest/gtest.h>

namespace {

// Compares the whole CSV text with hand-worked rows, so column order, decimals and line ends are
// all pinned.
constexpr std::uint64_t kMB = 1048576;

TEST(SustainedCsv, GivesEachSampleWithTheGBWrittenAndTheIntervalsRate) {
    RunRecord record;
    PhaseRecord write;
    // 768 MB in the second 500 ms gives 1536.0; the repeated sample spans no time, so its rate
    // stays blank instead of dividing by zero.
    write.samples = {{500, 256 * kMB}, {1000, 1024 * kMB}, {1000, 1024 * kMB}, {3000, 1536 * kMB}};
    record.runs = {MeasuredRun{{write}}};
    record.sustained = SustainedFacts{};
    EXPECT_EQ(SustainedCsv(record), "ms,bytes,gbWritten,mbPerSecond\n"
                                    "500,268435456,0.250,512.0\n"
                                    "1000,1073741824,1.000,1536.0\n"
                                    "1000,1073741824,1.000,\n"
                                    "3000,1610612736,1.500,256.0\n");
}

// With no runs there is no first phase to read.
TEST(SustainedCsv, AnEmptyRecordHasTheHeadingOnly) {
    EXPECT_EQ(SustainedCsv(RunRecord{}), "ms,bytes,gbWritten,mbPerSecond\n");
}

} // namespace
