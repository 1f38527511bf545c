// The run's device figures: each phase's outcome carries what the folder's block device moved
// during it, and a folder on no block device gives none rather than a guess.
#include "engine_fixtures.h"
#include "platform/private_mount.h"

#include "engine/device_meter.h"
#include "engine/test_run.h"

#include <dirent.h>

namespace {

// RunIn takes a TestRun through its whole life and hands back the outcomes, and NoTestFileIn then
// checks that the run left nothing behind.
class EngineDeviceMeter : public PrivateMountTest {
protected:
    // One whole direct run of 10 MB in 256 KB blocks in the folder; the phases' outcomes.
    std::vector<PhaseOutcome> RunIn(const std::string& folder, RunPlan* plan) {
        // 10 MB in 256 KB blocks makes 40 blocks. The plan goes back through the pointer so that
        // the caller can compare each phase's bytes with what was planned.
        RunSettings settings;
        settings.testSizeMB = 10;
        settings.blockSizeKB = 256;
        *plan = PlanRun(settings).value();
        TestRun run(*plan);
        // EXPECT rather than ASSERT here: a fatal assertion returns without a value, which a
        // function that returns the outcomes cannot do.
        EXPECT_TRUE(run.PrepareBuffer());
        run.CreateTestFile(folder.c_str());
        RecordingObserver observer;
        EXPECT_TRUE(run.RunPhases(observer).Complete());
        run.End();
        return observer.outcomes;
    }

    static bool NoTestFileIn(const std::string& folder) {
        // The unique_ptr closes the directory on the early return as well as at the end.
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        for (dirent* entry = readdir(dir.get()); entry != nullptr; entry = readdir(dir.get()))
            if (std::strncmp(entry->d_name, "VRN", 3) == 0) return false;
        return true;
    }
};

TEST_F(EngineDeviceMeter, EveryPhaseOnItsOwnLoopDeviceCarriesAtLeastItsBytes) {
    const LoopMount disk = MountExt4Loop("disk", 32);
    // Skips only when the mount came back empty with no failure recorded. If the helper has
    // already recorded one, the assertion below ends the test instead of hiding it as a skip.
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    RunPlan plan;
    const std::vector<PhaseOutcome> outcomes = RunIn(disk.point, &plan);
    // The count is fixed first because the loop pairs outcome i with kTimedPhases[i].
    ASSERT_EQ(outcomes.size(), 3u);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_TRUE(outcomes[i].Done()) << i;
        ASSERT_TRUE(outcomes[i].deviceBytes.has_value()) << i;
        // At least, not exactly: the file system's own metadata and journal traffic can add to
        // what the device moved.
        EXPECT_GE(*outcomes[i].deviceBytes, plan.PhaseBytes(kTimedPhases[i])) << i;
    }
    EXPECT_TRUE(NoTestFileIn(disk.point));
}

TEST_F(EngineDeviceMeter, FolderOnNoBlockDeviceHasNoFigures) {
    const std::string point = MountTmpfs("memory", 0, "size=16m");
    ASSERT_FALSE(point.empty());
    const DeviceMeter meter(point.c_str());
    EXPECT_FALSE(meter.HasDevice());
    EXPECT_EQ(meter.DeviceName(), "");
    EXPECT_EQ(meter.FileSystemType(), "tmpfs");
    // tmpfs refuses direct access; the cache takes part there.
    RunSettings settings;
    // The 10 MB file has to fit in the 16 MB tmpfs mounted above.
    settings.testSizeMB = 10;
    settings.cacheMode = CacheMode::Enabled;
    const RunPlan plan = PlanRun(settings).value();
    TestRun run(plan);
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(point.c_str());
    RecordingObserver observer;
    EXPECT_TRUE(run.RunPhases(observer).Complete());
    run.End();
    for (const PhaseOutcome& outcome : observer.outcomes)
        EXPECT_FALSE(outcome.deviceBytes.has_value());
    EXPECT_TRUE(NoTestFileIn(point));
}

TEST(EngineDeviceMeterPlain, MissingFolderHasNoDeviceAndNoFigures) {
    ScratchDir dir;
    DeviceMeter meter(dir.file("missing").c_str());
    EXPECT_FALSE(meter.HasDevice());
    EXPECT_EQ(meter.FileSystemType(), "");
    // Starting a meter that has no device is allowed, and the figure afterwards is an empty
    // optional, not a zero that could pass for a measurement.
    meter.Start();
    EXPECT_FALSE(meter.BytesSinceStart().has_value());
}

} // namespace
