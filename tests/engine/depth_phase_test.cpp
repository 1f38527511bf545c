// Phases at depth on a real file system (ext4 on a loop device, direct I/O): every byte of the
// plan moved, each thread's slice covered once, random positions inside their region and
// reaching each block of it, the device moving the bytes, a stop seen at once with every
// operation accounted for, and failures with the system's reason.
#include "engine_fixtures.h"
#include "platform/private_mount.h"

#include "engine/depth_phase.h"
#include "engine/device_meter.h"
#include "platform/aligned_buffer.h"
#include "platform/uring_queue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr std::int32_t kBlockKB = 4;
constexpr std::int32_t kBlockBytes = kBlockKB * 1024;
constexpr std::int32_t kFileMB = 8;

struct NullSink : DepthSink {
    void Progress(const DepthProgress& progress) override { reports.push_back(progress); }
    std::vector<DepthProgress> reports;
};

// Asks the phase to stop at its first report, and notes when.
struct StoppingSink : DepthSink {
    explicit StoppingSink(StopRequest& stop) : stop(stop) {}
    void Progress(const DepthProgress&) override {
        if (!stop.Requested()) {
            requestedAt = std::chrono::steady_clock::now();
            stop.Request();
        }
    }
    StopRequest& stop;
    std::chrono::steady_clock::time_point requestedAt;
};

RunPlan Plan() {
    RunSettings settings;
    settings.testSizeMB = kFileMB;
    settings.blockSizeKB = kBlockKB;
    settings.cacheMode = CacheMode::Disabled;
    return PlanRun(settings).value();
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A block of test data that differs from the zeros of a new file in every byte.
AlignedBuffer TestData() {
    AlignedBuffer data = AllocateAligned(kBlockBytes);
    for (std::int32_t i = 0; i < kBlockBytes; ++i)
        data.get()[i] = static_cast<char>('A' + i % 26);
    return data;
}

struct DepthCase {
    const char* name;
    EngineChoice choice;
    DepthSettings depth;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class DepthPhases : public PrivateMountTest, public testing::WithParamInterface<DepthCase> {
protected:
    void SetUp() override {
        PrivateMountTest::SetUp();
        if (IsSkipped()) return;
        mount_ = MountExt4Loop("disk", 64);
        if (mount_.point.empty()) GTEST_SKIP() << "no free loop device";
        fileName_ = mount_.point + "/test.tmp";
    }

    IoEngine ExpectedEngine() const {
        return GetParam().choice == EngineChoice::Any && ProbeUring() == 0 ? IoEngine::IoUring
                                                                           : IoEngine::Threads;
    }

    LoopMount mount_;
    std::string fileName_;
};

void ExpectAllMoved(const PhaseOutcome& outcome, std::uint64_t operations, IoEngine engine) {
    EXPECT_EQ(outcome.end, PhaseEnd::Done) << SystemErrorText(outcome.error);
    EXPECT_EQ(outcome.operations, operations);
    EXPECT_EQ(outcome.bytes, operations * kBlockBytes);
    EXPECT_EQ(outcome.engine, engine);
    ASSERT_TRUE(outcome.latency.has_value());
    EXPECT_EQ(outcome.latency->count, operations) << "every operation's latency is counted";
    EXPECT_GT(outcome.latency->p50Us, 0.0);
    EXPECT_LE(outcome.latency->p50Us, outcome.latency->p99Us);
    EXPECT_LE(outcome.latency->p99Us, outcome.latency->maxUs);
    ASSERT_FALSE(outcome.samples.empty());
    EXPECT_EQ(outcome.samples.back().bytes, outcome.bytes);
    EXPECT_GE(outcome.elapsedMs, 1u);
}

TEST_P(DepthPhases, EachPhaseMovesEveryByteOfThePlanAndTheDeviceMovesThem) {
    const RunPlan plan = Plan();
    const AlignedBuffer data = TestData();
    const DepthSettings depth = GetParam().depth;
    StopRequest stop;
    NullSink sink;
    DeviceMeter meter(mount_.point.c_str());
    ASSERT_TRUE(meter.HasDevice());

    for (TimedPhase phase : kTimedPhases) {
        SCOPED_TRACE(PhaseName(phase));
        const DepthJob job = RunPhaseJob(phase, plan, depth, true, data.get(), 7);
        meter.Start();
        const PhaseOutcome outcome =
            RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
        ExpectAllMoved(outcome, static_cast<std::uint64_t>(plan.PhaseSteps(phase)),
                       ExpectedEngine());
        // Direct I/O: the device itself moved at least the phase's bytes.
        const std::optional<std::uint64_t> deviceBytes = meter.BytesSinceStart();
        ASSERT_TRUE(deviceBytes.has_value());
        EXPECT_GE(*deviceBytes, plan.PhaseBytes(phase));
        if (phase == TimedPhase::Write) {
            // Each slice covered: every block of the file holds the data, and as many writes
            // as blocks were made, so each block was written once.
            const std::string contents = ReadAll(fileName_);
            ASSERT_EQ(contents.size(), plan.FileBytes());
            const std::string block(data.get(), kBlockBytes);
            for (std::int32_t i = 0; i < plan.blockCount; ++i)
                ASSERT_EQ(
                    contents.compare(static_cast<std::size_t>(i) * kBlockBytes, kBlockBytes, block),
                    0)
                    << "block " << i << " was not written";
        }
    }
}

// The random phase draws among the first tenth only, and reaches each block of it.
TEST_P(DepthPhases, RandomPositionsFallInsideTheRegionAndReachEachBlock) {
    const RunPlan plan = Plan();
    ASSERT_TRUE(MakeFile(fileName_, plan.FileBytes()));
    {
        // A file of zeros, so that every block a write reached shows.
        std::ofstream zeros(fileName_, std::ios::binary | std::ios::trunc);
        zeros << std::string(plan.FileBytes(), '\0');
    }
    const AlignedBuffer data = TestData();
    DepthJob job = RunPhaseJob(TimedPhase::Random, plan, GetParam().depth, true, data.get(), 11);
    job.transfer = TransferKind::Write;
    job.operationCount = 20 * job.regionBlocks; // enough that a block missed shows a fault
    StopRequest stop;
    NullSink sink;
    const PhaseOutcome outcome = RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
    ExpectAllMoved(outcome, job.operationCount, ExpectedEngine());

    const std::string contents = ReadAll(fileName_);
    ASSERT_EQ(contents.size(), plan.FileBytes());
    const std::string block(data.get(), kBlockBytes);
    const std::string zeroBlock(kBlockBytes, '\0');
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(plan.blockCount); ++i) {
        const std::string_view here(contents.data() + i * kBlockBytes, kBlockBytes);
        if (i < job.regionBlocks)
            ASSERT_EQ(here, block) << "block " << i << " of the region was never drawn";
        else
            ASSERT_EQ(here, zeroBlock) << "block " << i << " lies outside the region";
    }
}

// A stop during a long phase ends it within half a second; each operation that completed is
// counted in bytes and latency alike, and the file is closed (it can be removed and is gone).
TEST_P(DepthPhases, StopEndsThePhaseAtOnceWithEveryOperationAccountedFor) {
    const RunPlan plan = Plan();
    ASSERT_TRUE(MakeFile(fileName_, plan.FileBytes()));
    const AlignedBuffer data = TestData();
    DepthJob job = RunPhaseJob(TimedPhase::Random, plan, GetParam().depth, true, data.get(), 3);
    job.regionBlocks = static_cast<std::uint64_t>(plan.blockCount);
    job.operationCount = 0;
    job.durationMs = 60'000;
    StopRequest stop;
    StoppingSink sink(stop);
    const PhaseOutcome outcome = RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
    const auto stoppedAfter = std::chrono::steady_clock::now() - sink.requestedAt;

    EXPECT_EQ(outcome.end, PhaseEnd::Aborted);
    EXPECT_LT(stoppedAfter, std::chrono::milliseconds(500));
    EXPECT_GT(outcome.operations, 0u);
    EXPECT_EQ(outcome.bytes, outcome.operations * kBlockBytes);
    ASSERT_TRUE(outcome.latency.has_value());
    EXPECT_EQ(outcome.latency->count, outcome.operations);
    EXPECT_EQ(static_cast<std::uint64_t>(outcome.measuredKB), outcome.bytes / 1024);
    EXPECT_EQ(unlink(fileName_.c_str()), 0);
    EXPECT_TRUE(ScratchDir::EntriesOf(mount_.point).count("test.tmp") == 0);
}

// A figure measured for a time: the phase lasts that long and goes round its slice.
TEST_P(DepthPhases, ADurationEndsThePhase) {
    const RunPlan plan = Plan();
    ASSERT_TRUE(MakeFile(fileName_, plan.FileBytes()));
    DepthJob job = RunPhaseJob(TimedPhase::Read, plan, GetParam().depth, false, nullptr, 5);
    job.operationCount = 0;
    // Long beside the reports' 100 ms, so that a loaded machine that is slow to start 64
    // threads still sees the phase run past its first report.
    job.durationMs = 1000;
    StopRequest stop;
    NullSink sink;
    const PhaseOutcome outcome = RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
    EXPECT_EQ(outcome.end, PhaseEnd::Done);
    EXPECT_GE(outcome.elapsedMs, 1000u);
    EXPECT_LT(outcome.elapsedMs, 5000u);
    EXPECT_GT(outcome.operations, 0u);
    EXPECT_EQ(outcome.bytes, outcome.operations * kBlockBytes);
    EXPECT_FALSE(sink.reports.empty()) << "progress is reported while the phase runs";
}

// A file shorter than the job: the read past its end falls short and ends the phase.
TEST_P(DepthPhases, AShortReadEndsThePhaseAsAFailedTransfer) {
    const RunPlan plan = Plan();
    ASSERT_TRUE(MakeFile(fileName_, plan.FileBytes() / 2));
    const DepthJob job = RunPhaseJob(TimedPhase::Read, plan, GetParam().depth, false, nullptr, 1);
    StopRequest stop;
    NullSink sink;
    const PhaseOutcome outcome = RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
    EXPECT_EQ(outcome.end, PhaseEnd::TransferFailed);
    EXPECT_EQ(outcome.error, 0u) << "a read at the end of the file has no error of its own";
    EXPECT_FALSE(outcome.writing);
}

TEST_P(DepthPhases, AMissingFileFailsToOpenWithTheSystemsReason) {
    const DepthJob job = RunPhaseJob(TimedPhase::Read, Plan(), GetParam().depth, false, nullptr, 1);
    StopRequest stop;
    NullSink sink;
    const PhaseOutcome outcome =
        RunAtDepth((mount_.point + "/missing").c_str(), job, sink, stop, GetParam().choice);
    EXPECT_EQ(outcome.end, PhaseEnd::OpenFailed);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ENOENT));
}

// The write's space is allocated before the clock starts: a phase stopped before its first
// write leaves a file whose every block is already allocated, and says so.
TEST_P(DepthPhases, AWritesSpaceIsAllocatedBeforeItsFirstWrite) {
    const AlignedBuffer data = TestData();
    const DepthJob job =
        RunPhaseJob(TimedPhase::Write, Plan(), GetParam().depth, false, data.get(), 1);
    StopRequest stop;
    stop.Request();
    NullSink sink;
    const PhaseOutcome outcome = RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
    EXPECT_EQ(outcome.end, PhaseEnd::Aborted);
    EXPECT_EQ(outcome.operations, 0u) << "a write ran after the stop";
    ASSERT_TRUE(outcome.spaceAllocated.has_value());
    EXPECT_TRUE(*outcome.spaceAllocated);
    struct stat written {};
    ASSERT_EQ(stat(fileName_.c_str(), &written), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(written.st_size), job.fileBlocks * kBlockBytes);
    EXPECT_GE(static_cast<std::uint64_t>(written.st_blocks) * 512, job.fileBlocks * kBlockBytes)
        << "the file was given its length, not its space";
}

// A phase of one operation lasts well under a millisecond: it still took time, and its rate
// has the nanoseconds to come from.
TEST_P(DepthPhases, APhaseWithinAMillisecondStillTookTime) {
    ASSERT_TRUE(MakeFile(fileName_, kBlockBytes));
    DepthJob job = RunPhaseJob(TimedPhase::Read, Plan(), GetParam().depth, false, nullptr, 1);
    job.fileBlocks = 1;
    job.operationCount = 1;
    StopRequest stop;
    NullSink sink;
    const PhaseOutcome outcome = RunAtDepth(fileName_.c_str(), job, sink, stop, GetParam().choice);
    EXPECT_EQ(outcome.end, PhaseEnd::Done) << SystemErrorText(outcome.error);
    EXPECT_EQ(outcome.operations, 1u);
    EXPECT_GE(outcome.elapsedMs, 1u) << "a done phase read as no time at all";
    EXPECT_GT(outcome.elapsedNs, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, DepthPhases,
    testing::Values(DepthCase{"UringOneAtATime", EngineChoice::Any, {1, 1}},
                    DepthCase{"UringEightInFlight", EngineChoice::Any, {8, 1}},
                    DepthCase{"UringFourOnThreeThreads", EngineChoice::Any, {4, 3}},
                    DepthCase{"ThreadsFourOnThreeThreads", EngineChoice::ThreadsOnly, {4, 3}},
                    DepthCase{"ThreadsThirtyTwoOnTwoThreads", EngineChoice::ThreadsOnly, {32, 2}}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// A device that runs out of room under the file system: ext4 on a loop device whose backing
// file lies in a tmpfs smaller than the file system. Cached writes land in memory and succeed;
// the flush that sends them to the device fails.
class FlushFailure : public PrivateMountTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(FlushFailure, AFailingFlushAfterTheWritesEndsThePhaseAsAFailedWrite) {
    const std::string backing = MountTmpfs("backing", 0, "size=24m,mode=0700");
    ASSERT_FALSE(backing.empty());
    const LoopMount disk = MountExt4Loop("disk", 96, 0, LoopIo::Cached, backing);
    if (disk.point.empty()) GTEST_SKIP() << "no free loop device";
    const std::string fileName = disk.point + "/test.tmp";

    DepthJob job;
    job.phase = TimedPhase::Write;
    job.access = AccessPattern::Sequential;
    job.transfer = TransferKind::Write;
    job.blockSizeBytes = 1 << 20;
    job.fileBlocks = 48;
    job.operationCount = job.fileBlocks;
    job.depth = GetParam().depth;
    job.openFlags = FILE_ATTRIBUTE_NORMAL; // cached: the writes themselves cannot fail
    job.create = true;
    job.flush = true;
    const AlignedBuffer data = AllocateAligned(job.blockSizeBytes);
    std::fill_n(data.get(), job.blockSizeBytes, 'f');
    job.writeData = data.get();
    StopRequest stop;
    NullSink sink;
    const PhaseOutcome outcome = RunAtDepth(fileName.c_str(), job, sink, stop, GetParam().choice);
    EXPECT_EQ(outcome.end, PhaseEnd::TransferFailed) << "a failed flush read as a done write";
    EXPECT_TRUE(outcome.writing);
    EXPECT_NE(outcome.error, 0u) << "the flush's failure has the system's reason";
    DeleteFileA(fileName.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Engines, FlushFailure,
    testing::Values(DepthCase{"UringEightInFlight", EngineChoice::Any, {8, 1}},
                    DepthCase{"ThreadsFourOnTwoThreads", EngineChoice::ThreadsOnly, {4, 2}}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

} // namespace
