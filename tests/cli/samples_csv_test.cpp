// The samples as CSV: a row per sample, the rate over each interval, not over the whole phase.
#include "cli/samples_csv.h"
#include "engine/sample_records.h"

#include <gtest/gtest.h>

namespace {

TEST(SamplesCsv, GivesTheRateOverEachInterval) {
    RunRecord record = sample::FourRuns();
    record.runs.resize(2);
    record.runs[0].phases.resize(1);
    // 10 MB in the first 100 ms, then nothing for 100 ms, then 30 MB in 200 ms.
    record.runs[0].phases[0].samples = {
        {100, 10 * sample::kMB}, {200, 10 * sample::kMB}, {400, 40 * sample::kMB}};
    record.runs[1].phases.resize(2);
    record.runs[1].phases[0].samples = {{250, 1 * sample::kMB}};
    record.runs[1].phases[1].samples = {{0, 0}, {1000, 3 * sample::kMB / 2}};
    EXPECT_EQ(SamplesCsv(record), "run,phase,ms,bytes,mbPerSecond\n"
                                  "1,write,100,10485760,100.0\n"
                                  "1,write,200,10485760,0.0\n"
                                  "1,write,400,41943040,150.0\n"
                                  "2,write,250,1048576,4.0\n"
                                  "2,read,0,0,\n"
                                  "2,read,1000,1572864,1.5\n");
}

TEST(SamplesCsv, AFailedRunWithoutSamplesGivesTheHeaderOnly) {
    EXPECT_EQ(SamplesCsv(sample::Failed()), "run,phase,ms,bytes,mbPerSecond\n");
}

} // namespace
