// The bench at depth: fio's io_uring jobs must be the jobs the comparison claims (the depth, the
// job count, each job's slice of the file, the random reads within the first tenth, the time
// they run), laid out fio's own way, and Varnel's phases the same shapes for the same time.
#include "bench/bench_error.h"
#include "bench/depth_run.h"
#include "bench/varnel_at_depth.h"
#include "platform/file_api.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct DepthCase {
    const char* name;
    Phase phase;
    int threads;
    QStringList phaseArguments; // besides the ones every job at depth has
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const DepthCase& c, std::ostream* out) {
    *out << c.name;
}

class FioAtDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(FioAtDepth, AreExactlyTheComparisonsJobs) {
    const DepthCase& c = GetParam();
    // 100 MB in 64 KB blocks: 1600 blocks, the first tenth 160 of them.
    const DepthShape shape{{100, 64}, 32, c.threads, 4};
    const QStringList arguments = FioDepthArguments(c.phase, "/d/fio.dat", shape);

    QStringList expected{QString("--name=varnel-bench-%1").arg(kPhaseNames[c.phase]),
                         "--filename=/d/fio.dat",
                         "--bs=65536",
                         "--ioengine=io_uring",
                         "--iodepth=32",
                         QString("--numjobs=%1").arg(c.threads),
                         "--direct=1",
                         "--time_based",
                         "--runtime=4",
                         "--group_reporting",
                         "--output-format=json"};
    expected << c.phaseArguments;
    EXPECT_EQ(arguments, expected);
    // fio lays out and allocates its file its own way, and ramps up as it does by default.
    for (const QString& argument : arguments) {
        EXPECT_FALSE(argument.startsWith("--fallocate")) << argument.toStdString();
        EXPECT_FALSE(argument.startsWith("--ramp_time")) << argument.toStdString();
        EXPECT_FALSE(argument.startsWith("--io_size")) << argument.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bench, FioAtDepth,
    testing::Values(
        DepthCase{"WriteOneJob",
                  kWritePhase,
                  1,
                  {"--rw=write", "--size=104857600", "--offset_increment=104857600"}},
        // 1600 blocks in three slices of 533 blocks: the last block stays untouched, as
        // Varnel's slices leave it.
        DepthCase{"ReadThreeJobsEachItsSlice",
                  kReadPhase,
                  3,
                  {"--rw=read", "--size=34930688", "--offset_increment=34930688"}},
        DepthCase{"RandomReadWithinTheFirstTenth",
                  kRandomPhase,
                  1,
                  {"--rw=randread", "--norandommap", "--randrepeat=0", "--size=10485760"}},
        DepthCase{"RandomReadFourJobsOverTheSameTenth",
                  kRandomPhase,
                  4,
                  {"--rw=randread", "--norandommap", "--randrepeat=0", "--size=10485760"}}),
    [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

struct TimedCase {
    const char* name;
    Phase phase;
    AccessPattern access;
    TransferKind transfer;
    bool create;
    std::uint64_t regionBlocks; // random positions among the first this many blocks
};
void PrintTo(const TimedCase& c, std::ostream* out) {
    *out << c.name;
}

class VarnelAtDepth : public testing::TestWithParam<TimedCase> {};

// Varnel's phase runs the shape fio runs, for exactly fio's --runtime, with no count to end it.
TEST_P(VarnelAtDepth, RunsTheSameShapeForFiosSpan) {
    const TimedCase& c = GetParam();
    const DepthShape shape{{100, 64}, 32, 2, 5};
    const char data[1] = {};
    const DepthJob job = TimedDepthJob(c.phase, shape, data, 7);

    EXPECT_EQ(job.access, c.access);
    EXPECT_EQ(job.transfer, c.transfer);
    EXPECT_EQ(job.create, c.create);
    EXPECT_EQ(job.blockSizeBytes, 65536);
    EXPECT_EQ(job.fileBlocks, 1600u);
    EXPECT_EQ(job.regionBlocks, c.regionBlocks);
    EXPECT_EQ(job.depth, (DepthSettings{32, 2}));
    EXPECT_NE(job.openFlags & FILE_FLAG_NO_BUFFERING, 0u) << "direct I/O, as fio's --direct=1";
    EXPECT_EQ(job.writeData, data);
    EXPECT_EQ(job.operationCount, 0u);
    EXPECT_TRUE(FioDepthArguments(c.phase, "/d/f", shape)
                    .contains(QString("--runtime=%1").arg(job.durationMs / 1000)));
    EXPECT_EQ(job.durationMs, 5000u);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, VarnelAtDepth,
    testing::Values(
        TimedCase{"Write", kWritePhase, AccessPattern::Sequential, TransferKind::Write, true, 0},
        TimedCase{"Read", kReadPhase, AccessPattern::Sequential, TransferKind::Read, false, 0},
        TimedCase{"Random", kRandomPhase, AccessPattern::Random, TransferKind::Read, false, 160}),
    [](const testing::TestParamInfo<TimedCase>& info) { return info.param.name; });

TEST(VarnelAtDepthRun, IsTheBenchsOwnTimedRoleWithTheShapesSeconds) {
    const DepthShape shape{{256, 4}, 32, 2, 3};
    EXPECT_EQ(
        VarnelDepthArguments("/d", shape),
        QStringList({"--varnel-at-depth-once", "--dir", "/d", "--size-mb", "256", "--block-kb", "4",
                     "--depth", "32", "--threads", "2", "--seconds", "3"}));
}

// Varnel's timed phase reaches the comparison as its own figures: rate and IOPS over the phase's
// ns time, the latency percentiles of its operations; one that did not end as timed is an error.
TEST(VarnelAtDepthLine, CarriesThePhasesFiguresAndRefusesAPhaseNotDone) {
    PhaseOutcome outcome;
    outcome.operations = 30000;
    outcome.bytes = 30000 * 4096;
    outcome.elapsedNs = 1'500'000'000;
    outcome.engine = IoEngine::IoUring;
    LatencySummary latency;
    latency.p50Us = 95.5;
    latency.p99Us = 870.25;
    outcome.latency = latency;

    const DepthPhase figures = VarnelDepthFigures(TimedPhaseJson(outcome), "random");
    EXPECT_DOUBLE_EQ(figures.operationsPerSecond, 20000);
    EXPECT_DOUBLE_EQ(figures.mbPerSecond, 30000.0 * 4096 / 1048576 / 1.5);
    EXPECT_DOUBLE_EQ(figures.p50Us, 95.5);
    EXPECT_DOUBLE_EQ(figures.p99Us, 870.25);
    EXPECT_DOUBLE_EQ(figures.bytes, 30000.0 * 4096);

    outcome.end = PhaseEnd::TransferFailed;
    outcome.error = 28;
    try {
        VarnelDepthFigures(TimedPhaseJson(outcome), "write");
        ADD_FAILURE() << "a failed phase gave figures";
    } catch (const BenchError& error) {
        EXPECT_TRUE(QString(error.what()).contains("write")) << error.what();
        EXPECT_TRUE(QString(error.what()).contains("28")) << error.what();
    }
}

} // namespace
