// Whole runs at depth through TestRun on a disk as fast as memory (zram) and on a loop device:
// each phase moves every byte of the plan, the device moves at least as many in direct mode,
// each phase reports the depth the device saw, and no file is left.
#include "engine_fixtures.h"
#include "zram_disk.h"

#include "engine/test_run.h"

#include <ostream>

namespace {

struct DiskCase {
    const char* name;
    bool zram; // otherwise a loop device over a file
};

void PrintTo(const DiskCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeRunAtDepth : public ZramMountTest, public testing::WithParamInterface<DiskCase> {};

TEST_P(WholeRunAtDepth, EveryPhaseMovesThePlansBytesAndTheDeviceCarriesThem) {
    std::string point;
    if (GetParam().zram)
        point = MountZram("zram", 64);
    else
        point = MountExt4Loop("loop", 64).point;
    if (point.empty() && !HasFailure()) GTEST_SKIP() << "no such device here";
    ASSERT_FALSE(point.empty());

    RunSettings settings;
    settings.testSizeMB = 16;
    settings.blockSizeKB = 4;
    settings.randomReadWrite = true;
    settings.depth = {8, 2};
    const RunPlan plan = PlanRun(settings).value();
    TestRun run(plan);
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(point.c_str());
    RecordingObserver observer;
    const MeasuredRun measured = run.RunPhases(observer);
    run.End();

    ASSERT_TRUE(measured.Complete());
    for (std::size_t i = 0; i < 3; ++i) {
        const PhaseOutcome& outcome = observer.outcomes[i];
        const PhaseRecord& record = measured.phases[i];
        const TimedPhase phase = kTimedPhases[i];
        SCOPED_TRACE(PhaseName(phase));
        EXPECT_NE(outcome.engine, IoEngine::Classic);
        EXPECT_EQ(outcome.operations, static_cast<std::uint64_t>(plan.PhaseSteps(phase)));
        EXPECT_EQ(record.bytes, plan.PhaseBytes(phase));
        ASSERT_TRUE(record.latency.has_value());
        EXPECT_EQ(record.latency->count, outcome.operations);
        ASSERT_TRUE(record.deviceBytes.has_value());
        EXPECT_GE(*record.deviceBytes, plan.PhaseBytes(phase)) << "direct I/O reaches the device";
        EXPECT_TRUE(record.deviceQueueDepth.has_value());
    }
    EXPECT_TRUE(ScratchDir::EntriesOf(point).count("lost+found") == 1);
    EXPECT_EQ(ScratchDir::EntriesOf(point).size(), 1u) << "no test file is left";
}

INSTANTIATE_TEST_SUITE_P(Disks, WholeRunAtDepth,
                         testing::Values(DiskCase{"Zram", true}, DiskCase{"Loop", false}),
                         [](const testing::TestParamInfo<DiskCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
