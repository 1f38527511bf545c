// One run through the engine: the phases in order, each told to the face with its record, and
// what the record keeps of a phase: its figures from the bytes it moved, its curve, its verdict.
#include "engine_fixtures.h"
#include "platform/fake_sysfs.h"
#include "platform/private_mount.h"

#include "engine/phase_record.h"
#include "engine/record_text.h"
#include "engine/result_lines.h"
#include "engine/test_run.h"
#include "platform/block_device.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace {

RunPlan Plan(std::int32_t sizeMB, std::int32_t blockKB, CacheMode cache) {
    RunSettings settings;
    settings.testSizeMB = sizeMB;
    settings.blockSizeKB = blockKB;
    settings.cacheMode = cache;
    return PlanRun(settings).value();
}

// A face that answers the random phase's mode, and counts how often it was asked.
struct ModeAnsweringObserver : RecordingObserver {
    bool RandomReadWrite(const RunPlan&) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

void ExpectCurveEndsAtTheTotals(const PhaseRecord& record) {
    ASSERT_FALSE(record.samples.empty()) << PhaseName(record.phase);
    EXPECT_EQ(record.samples.back().elapsedMs, record.elapsedMs);
    EXPECT_EQ(record.samples.back().bytes, record.bytes);
    for (std::size_t i = 1; i < record.samples.size(); ++i) {
        EXPECT_LE(record.samples[i - 1].elapsedMs, record.samples[i].elapsedMs);
        EXPECT_LE(record.samples[i - 1].bytes, record.samples[i].bytes);
    }
}

TEST(RunRoute, PhasesRunInOrderAndEachIsToldWithItsRecord) {
    ScratchDir dir;
    const RunPlan plan = Plan(10, 64, CacheMode::Enabled);
    TestRun run(plan);
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(dir.path().c_str());
    ModeAnsweringObserver observer;
    const MeasuredRun measured = run.RunPhases(observer);
    run.End();

    EXPECT_TRUE(measured.Complete());
    EXPECT_EQ(observer.begun,
              std::vector<TimedPhase>(std::begin(kTimedPhases), std::end(kTimedPhases)));
    EXPECT_EQ(observer.asked, 1) << "the random mode is asked for as its phase starts";
    ASSERT_EQ(observer.records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const PhaseRecord& record = observer.records[i];
        EXPECT_EQ(record.phase, kTimedPhases[i]);
        EXPECT_EQ(record.bytes, plan.PhaseBytes(kTimedPhases[i]));
        // The classic loop keeps its time in ns too, and its line comes from it.
        ASSERT_TRUE(record.elapsedNs.has_value());
        EXPECT_EQ(record.line, ResultLineNs(record.bytes, *record.elapsedNs));
        EXPECT_EQ(measured.phases[i].line, record.line);
        ExpectCurveEndsAtTheTotals(record);
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(RunRoute, RunEndsWithTheFirstPhaseThatHasNoTime) {
    ScratchDir dir;
    TestRun run(Plan(10, 64, CacheMode::Enabled));
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(dir.file("missing").c_str());
    RecordingObserver observer;
    const MeasuredRun measured = run.RunPhases(observer);
    run.End();
    ASSERT_EQ(measured.phases.size(), 1u);
    EXPECT_EQ(measured.phases[0].end, PhaseEnd::OpenFailed);
    EXPECT_EQ(measured.phases[0].error, std::strerror(ENOENT));
    EXPECT_FALSE(measured.phases[0].verdict.has_value());
    EXPECT_EQ(observer.begun, std::vector<TimedPhase>{TimedPhase::Write});
}

TEST(RunRoute, StopRequestEndsTheRunAfterOneStep) {
    ScratchDir dir;
    TestRun run(Plan(10, 64, CacheMode::Enabled));
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(dir.path().c_str());
    run.Stop().Request();
    RecordingObserver observer;
    const MeasuredRun measured = run.RunPhases(observer);
    run.End();
    ASSERT_EQ(measured.phases.size(), 1u);
    EXPECT_EQ(measured.phases[0].end, PhaseEnd::Aborted);
    EXPECT_EQ(measured.phases[0].line, "Aborted...");
    EXPECT_TRUE(dir.entries().empty());
}

// An aborted phase's figures count its measured kilobytes as bytes, and its rate in MB/s.
TEST(PhaseRecordTest, AbortedPhaseRateIsInMegabytesPerSecond) {
    PhaseOutcome outcome;
    outcome.end = PhaseEnd::Aborted;
    outcome.measuredKB = 20480;
    outcome.elapsedMs = 2000;
    const PhaseRecord record =
        RecordPhase(TimedPhase::Read, outcome, Plan(100, 64, CacheMode::Disabled));
    EXPECT_EQ(record.bytes, 20u * 1048576);
    ASSERT_TRUE(record.mbPerSecond.has_value());
    EXPECT_DOUBLE_EQ(*record.mbPerSecond, 10.0);
    EXPECT_DOUBLE_EQ(record.operationsPerSecond.value(), 160.0); // 320 blocks of 64 KB
    EXPECT_DOUBLE_EQ(record.microsecondsPerOperation.value(), 6250.0);
}

TEST(PhaseRecordTest, CompletedPhaseCountsTheWholeBlocksItMoved) {
    PhaseOutcome outcome;
    outcome.elapsedMs = 1000;
    const RunPlan plan = Plan(10, 3000, CacheMode::Disabled); // three blocks of 3000 KB
    const PhaseRecord write = RecordPhase(TimedPhase::Write, outcome, plan);
    EXPECT_EQ(write.bytes, 3u * 3000 * 1024);
    EXPECT_EQ(write.line, "8MB in 1.00s = 8.8MB per second");
    EXPECT_DOUBLE_EQ(write.operationsPerSecond.value(), 3.0);
    const PhaseRecord random = RecordPhase(TimedPhase::Random, outcome, plan);
    EXPECT_EQ(random.bytes, 3000u * 1024) << "one operation";
}

// The flush belongs to the write phase's time: a clock that moves on while the flush runs shows
// in the phase's time and in its last sample.
struct FlushingClockSink : RecordingSink {
    void Flushing() override {
        RecordingSink::Flushing();
        FakeClock::nowMs += 5000;
    }
};

TEST(TimedWriteTest, FlushIsInsideThePhasesTime) {
    ScratchDir dir;
    RunSettings settings;
    settings.cacheMode = CacheMode::Enabled;
    settings.flush = true;
    const RunPlan plan = PlanPhases(64, 1, settings);
    std::vector<char> buffer(1024 + 1, 'x');
    FlushingClockSink sink;
    StopRequest stop;
    PhaseRunner runner(sink, stop, FakeClock::Make(1));
    const PhaseOutcome outcome =
        runner.Write(dir.file("VRNflush.tmp").c_str(), buffer.data(), plan);
    ASSERT_TRUE(outcome.Done());
    EXPECT_EQ(sink.flushes, 1);
    EXPECT_GE(outcome.elapsedMs, 5000u);
    ASSERT_FALSE(outcome.samples.empty());
    EXPECT_EQ(outcome.samples.back().elapsedMs, outcome.elapsedMs);
    EXPECT_EQ(outcome.samples.back().bytes, plan.FileBytes());
    std::remove(dir.file("VRNflush.tmp").c_str());
}

class RunOnRealDevices : public PrivateMountTest {};

// The calling thread in a blkio group that throttles a device: a slow disk.
class ThrottledThread {
public:
    ThrottledThread(const std::string& majorMinor, std::uint64_t bytesPerSecond)
        : group_("/sys/fs/cgroup/blkio/varnel-test-" + std::to_string(getpid())) {
        if (mkdir(group_.c_str(), 0755) != 0) return;
        const std::string limit = majorMinor + " " + std::to_string(bytesPerSecond);
        active_ = Write(group_ + "/blkio.throttle.write_bps_device", limit) &&
                  Write(group_ + "/blkio.throttle.read_bps_device", limit) &&
                  Write(group_ + "/tasks", std::to_string(syscall(SYS_gettid)));
    }
    ~ThrottledThread() {
        Write("/sys/fs/cgroup/blkio/tasks", std::to_string(syscall(SYS_gettid)));
        rmdir(group_.c_str());
    }
    bool Active() const { return active_; }

private:
    static bool Write(const std::string& path, const std::string& text) {
        std::ofstream file(path);
        file << text << std::flush;
        return static_cast<bool>(file);
    }
    std::string group_;
    bool active_ = false;
};

// At 10 MB/s a 30 MB phase lasts about 3 s: a point of its curve about every 100 ms.
TEST_F(RunOnRealDevices, SlowDiskPhaseHasAPointEveryTenthOfASecond) {
    const LoopMount disk = MountExt4Loop("slow", 64);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    struct stat device {};
    ASSERT_EQ(stat(disk.loop.c_str(), &device), 0);
    const ThrottledThread throttle(MajorMinor(device.st_rdev), 10 * 1048576);
    if (!throttle.Active()) GTEST_SKIP() << "no blkio throttling on this machine";

    TestRun run(Plan(30, 256, CacheMode::Disabled));
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(disk.point.c_str());
    RecordingObserver observer;
    run.RunPhases(observer);
    run.End();
    ASSERT_GE(observer.records.size(), 1u);
    const PhaseRecord& write = observer.records[0];
    ASSERT_EQ(write.end, PhaseEnd::Done);
    EXPECT_GE(write.elapsedMs, 2000u) << "the throttle held the phase back";
    EXPECT_GE(write.samples.size(), 25u);
    for (std::size_t i = 1; i < write.samples.size(); ++i)
        EXPECT_LT(write.samples[i - 1].bytes, write.samples[i].bytes) << i;
    ExpectCurveEndsAtTheTotals(write);
    EXPECT_EQ(observer.records.size(), 3u);
}

// A disk the system says sits behind a USB 2.0 link (a fixture tree over the real device
// number) cannot deliver more than the link carries: a faster figure is not the disk's.
TEST_F(RunOnRealDevices, FigureFasterThanTheStatedLinkIsNotTheDisks) {
    const LoopMount disk = MountExt4Loop("fast", 64);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    struct stat folder {};
    ASSERT_EQ(stat(disk.point.c_str(), &folder), 0);
    fake_sysfs::FakeSysfs sys(scratch_.file("sys"));
    fake_sysfs::UsbDisk(sys, {{"usb1", "480"}, {"1-2", "480"}});
    sys.Link("dev/block/" + MajorMinor(folder.st_dev),
             "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/"
             "sdb/sdb1");
    // The counters are read where the identity was found: the fixture's sdb1 counts with the
    // real loop device's counters.
    std::filesystem::create_symlink("/sys/dev/block/" + MajorMinor(folder.st_dev) + "/stat",
                                    sys.root() + "/class/block/sdb1/stat");

    TestRun run(Plan(20, 256, CacheMode::Disabled));
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(disk.point.c_str(), SystemRoots{sys.root(), "/proc/thread-self/mountinfo"});
    RecordingObserver observer;
    EXPECT_TRUE(run.RunPhases(observer).Complete());
    run.End();
    ASSERT_EQ(run.Storage().disks.size(), 1u);
    EXPECT_EQ(run.Storage().disks[0].transport, Transport::Usb);
    // One look at the storage: the counters are the identity's device's.
    ASSERT_NE(run.Meter(), nullptr);
    EXPECT_EQ(run.Meter()->DeviceName(), run.Storage().device);
    constexpr double kLinkMBPerSecond = 480e6 / 8 / 1048576;
    int fasterThanTheLink = 0;
    for (const PhaseRecord& record : observer.records) {
        ASSERT_TRUE(record.verdict.has_value());
        const bool faster = record.mbPerSecond.value() > kLinkMBPerSecond;
        EXPECT_EQ(*record.verdict, faster ? Verdict::FasterThanLink : Verdict::Disk)
            << PhaseName(record.phase) << " at " << *record.mbPerSecond << " MB/s";
        fasterThanTheLink += faster;
    }
    EXPECT_GE(fasterThanTheLink, 1) << "a loop device is faster than USB 2.0";
}

// btrfs gives its subvolumes anonymous device numbers; the run still finds its loop device
// through btrfs's own device list, counts it, and judges the uncached phases the disk's. The
// compress option shows in the storage line. The data of a run does not compress (the random
// buffer), so the disk wrote what was sent.
TEST_F(RunOnRealDevices, BtrfsOnALoopDeviceIsCountedAndItsDirectPhasesAreTheDisks) {
    const LoopMount disk = MountLoop("btrfs", 256, "btrfs", "compress=zstd", LoopIo::Direct);
    if (disk.point.empty() && !HasFailure())
        GTEST_SKIP() << "no loop device with direct I/O or no btrfs";
    ASSERT_FALSE(disk.point.empty());
    TestRun run(Plan(40, 1024, CacheMode::Disabled));
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(disk.point.c_str());
    RecordingObserver observer;
    EXPECT_TRUE(run.RunPhases(observer).Complete());
    run.End();
    EXPECT_EQ("/dev/" + run.Storage().device, disk.loop);
    const std::string line = StorageLine(run.Storage());
    EXPECT_NE(line.find("btrfs"), std::string::npos) << line;
    EXPECT_NE(line.find("compress=zstd"), std::string::npos) << line;
    ASSERT_EQ(observer.records.size(), 3u);
    for (const PhaseRecord& record : observer.records) {
        ASSERT_TRUE(record.deviceReadBytes && record.deviceWrittenBytes) << PhaseName(record.phase);
        EXPECT_EQ(record.verdict, Verdict::Disk)
            << PhaseName(record.phase) << ": " << record.verdictText;
    }
    EXPECT_TRUE(std::filesystem::is_empty(disk.point)) << "the test file is deleted";
}

} // namespace
