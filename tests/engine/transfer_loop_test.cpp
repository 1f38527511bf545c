// The one transfer loop: when it reports, how it ends, on small real files and a clock of the
// test's own.
#include "engine/timed_phases.h"
#include "engine_fixtures.h"
#include "platform/file_api.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr std::int32_t kBlockKB = 1;

class TransferLoopTest : public testing::Test {
protected:
    static RunPlan Plan(std::int32_t blockCount) { return CachedKBPlan(blockCount); }
    PhaseOutcome ReadBlocks(std::int32_t blockCount, DWORD msPerTickRead) {
        EXPECT_TRUE(MakeFile(path_, static_cast<std::size_t>(blockCount) * 1024));
        PhaseRunner runner(sink_, stop_, FakeClock::Make(msPerTickRead));
        return runner.Read(path_.c_str(), buffer_.data(), Plan(blockCount));
    }
    static std::vector<std::int32_t> Indices(const std::vector<PhaseProgress>& reports) {
        std::vector<std::int32_t> indices;
        for (const PhaseProgress& report : reports)
            indices.push_back(report.index);
        return indices;
    }

    ScratchDir scratch_;
    std::string path_ = scratch_.file("VRNloop.tmp");
    std::vector<char> buffer_ = std::vector<char>(kBlockKB * 1024 + 1);
    RecordingSink sink_;
    StopRequest stop_;
};

TEST_F(TransferLoopTest, GaugeStepsAtTheHundredthPointsWhenTimeStandsStill) {
    const PhaseOutcome outcome = ReadBlocks(1000, 0);
    ASSERT_TRUE(outcome.Done());
    EXPECT_EQ(sink_.stepCount, 1000);
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < 1000; i += 10)
        expected.push_back(i);
    EXPECT_EQ(Indices(sink_.steps), expected);
    EXPECT_TRUE(sink_.pumps.empty()) << "no 100 ms passed, so nothing else may interrupt";
}

TEST_F(TransferLoopTest, EventsAlsoRunWhenever100MsHavePassed) {
    // 30 ms per block: between two gauge steps 10 blocks apart, 100 ms pass after the fourth
    // block and again four blocks later.
    ReadBlocks(1000, 30);
    ASSERT_EQ(sink_.steps.size(), 100u);
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < 1000; ++i)
        if (i % 10 == 4 || i % 10 == 8) expected.push_back(i);
    EXPECT_EQ(Indices(sink_.pumps), expected);
    // The gauge still moves only at its own points.
    for (const PhaseProgress& step : sink_.steps)
        EXPECT_EQ(step.index % 10, 0);
}

TEST_F(TransferLoopTest, EventsNeverWaitLongerThan100MsBetweenTwoReports) {
    // 7 ms per block on 20000 blocks: the gauge steps every 200 blocks, 1.4 s apart.
    ReadBlocks(20000, 7);
    std::vector<PhaseProgress> reports = sink_.steps;
    reports.insert(reports.end(), sink_.pumps.begin(), sink_.pumps.end());
    std::sort(reports.begin(), reports.end(),
              [](const PhaseProgress& a, const PhaseProgress& b) { return a.index < b.index; });
    ASSERT_GT(reports.size(), 1u);
    for (std::size_t k = 1; k < reports.size(); ++k)
        EXPECT_LE(reports[k].elapsedMs - reports[k - 1].elapsedMs, 105u)
            << "between blocks " << reports[k - 1].index << " and " << reports[k].index;
}

TEST_F(TransferLoopTest, BlocksOfAMillisecondReadTheTickAfterEachFasterOnesEveryFew) {
    struct Case {
        DWORD msPerRead;
        int fewestReads;
        int mostReads;
    };
    // 1000 blocks, gauge points every 10. A tick that moves at every read: one read per block,
    // one before the open and one after the close. A tick that stands still: the gauge's 100
    // points and an events check every 8 blocks at most.
    for (const Case c : {Case{1, 1002, 1002}, Case{0, 100, 100 + 1000 / 8 + 10}}) {
        SCOPED_TRACE(c.msPerRead);
        sink_ = RecordingSink();
        ASSERT_TRUE(ReadBlocks(1000, c.msPerRead).Done());
        EXPECT_EQ(sink_.steps.size(), 100u);
        EXPECT_GE(FakeClock::reads, c.fewestReads);
        EXPECT_LE(FakeClock::reads, c.mostReads);
    }
}

TEST_F(TransferLoopTest, ReportsCarryTheInterimFigures) {
    ReadBlocks(400, 5);
    ASSERT_GE(sink_.steps.size(), 2u);
    const PhaseProgress& second = sink_.steps[1];
    EXPECT_EQ(second.phase, TimedPhase::Read);
    EXPECT_EQ(second.index, 4);
    EXPECT_EQ(second.stepCount, 400);
    EXPECT_EQ(second.measuredKB, 4 * kBlockKB);
    EXPECT_EQ(second.elapsedMs, 25u) << "five tick reads of 5 ms since the start";
}

TEST_F(TransferLoopTest, PhaseWithinOneTickCountsAsOneMillisecond) {
    const PhaseOutcome outcome = ReadBlocks(10, 0);
    EXPECT_EQ(outcome.end, PhaseEnd::Done);
    EXPECT_EQ(outcome.elapsedMs, 1u);
}

TEST_F(TransferLoopTest, DoneCarriesTheTimeFromOpenToClose) {
    // One read before the open, one per block, one after the close.
    const PhaseOutcome outcome = ReadBlocks(10, 3);
    EXPECT_EQ(outcome.end, PhaseEnd::Done);
    EXPECT_EQ(outcome.elapsedMs, 11u * 3);
}

TEST_F(TransferLoopTest, StopRequestEndsThePhaseAfterTheCurrentBlock) {
    SinkStoppingAtBlock sink(stop_, 10);
    ASSERT_TRUE(MakeFile(path_, 64 * 1024));
    PhaseRunner runner(sink, stop_, FakeClock::Make(2));
    const PhaseOutcome outcome = runner.Read(path_.c_str(), buffer_.data(), Plan(64));
    EXPECT_EQ(outcome.end, PhaseEnd::Aborted);
    EXPECT_EQ(outcome.measuredKB, 10 * kBlockKB);
    EXPECT_EQ(outcome.elapsedMs, 12u * 2) << "the open, 11 blocks and the close";
    EXPECT_EQ(sink.steps.back().index, 10);
}

// A stop seen after a block whose sample was taken: the curve's last point is the blocks really
// moved, never fewer than the sample before it (the measured KB count one block fewer).
TEST_F(TransferLoopTest, AbortedCurveNeverStepsBackAndEndsAtTheBytesMoved) {
    for (const std::int32_t stopAt : {0, 10, 30}) {
        SCOPED_TRACE(stopAt);
        SinkStoppingAtBlock sink(stop_, stopAt);
        stop_.Clear();
        ASSERT_TRUE(MakeFile(path_, 64 * 1024));
        // 100 ms per tick read: every gauge point (each block here) takes a sample.
        PhaseRunner runner(sink, stop_, FakeClock::Make(100));
        const PhaseOutcome outcome = runner.Read(path_.c_str(), buffer_.data(), Plan(64));
        ASSERT_EQ(outcome.end, PhaseEnd::Aborted);
        EXPECT_EQ(outcome.measuredKB, stopAt * kBlockKB);
        ASSERT_FALSE(outcome.samples.empty());
        for (std::size_t k = 1; k < outcome.samples.size(); ++k) {
            EXPECT_LE(outcome.samples[k - 1].bytes, outcome.samples[k].bytes) << k;
            EXPECT_LE(outcome.samples[k - 1].elapsedMs, outcome.samples[k].elapsedMs) << k;
        }
        EXPECT_EQ(outcome.samples.back().bytes, static_cast<std::uint64_t>(stopAt + 1) * 1024);
        EXPECT_EQ(outcome.samples.back().elapsedMs, outcome.elapsedMs);
    }
}

TEST_F(TransferLoopTest, StopRequestedBeforeThePhaseStillMovesOneBlock) {
    stop_.Request();
    const PhaseOutcome outcome = ReadBlocks(64, 0);
    EXPECT_EQ(outcome.end, PhaseEnd::Aborted);
    EXPECT_EQ(outcome.measuredKB, 0);
    EXPECT_EQ(Indices(sink_.steps), std::vector<std::int32_t>{0});
}

TEST_F(TransferLoopTest, MissingFileIsAFailedOpenWithTheReason) {
    PhaseRunner runner(sink_, stop_, FakeClock::Make(1));
    const PhaseOutcome outcome = runner.Read(path_.c_str(), buffer_.data(), Plan(64));
    EXPECT_EQ(outcome.end, PhaseEnd::OpenFailed);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ENOENT));
    EXPECT_FALSE(outcome.directIoRefused);
}

TEST_F(TransferLoopTest, FileCutShortIsAFailedTransferNotAMeasurement) {
    ASSERT_TRUE(MakeFile(path_, 5 * 1024));
    PhaseRunner runner(sink_, stop_, FakeClock::Make(1));
    const PhaseOutcome outcome = runner.Read(path_.c_str(), buffer_.data(), Plan(64));
    EXPECT_EQ(outcome.end, PhaseEnd::TransferFailed);
    EXPECT_FALSE(outcome.writing);
    EXPECT_EQ(outcome.error, 0u) << "the read succeeded with fewer bytes: no system reason";
    EXPECT_EQ(Indices(sink_.steps), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(TransferLoopTest, WriteCreatesTheWholeFileAndFlushesInsideItsTime) {
    RunPlan plan = Plan(64);
    plan.flush = true;
    const std::vector<char> data(1025, 'w');
    PhaseRunner runner(sink_, stop_, FakeClock::Make(1));
    const PhaseOutcome outcome = runner.Write(path_.c_str(), data.data(), plan);
    EXPECT_TRUE(outcome.Done());
    EXPECT_EQ(sink_.flushes, 1);
    struct stat status {};
    ASSERT_EQ(stat(path_.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 64 * 1024);
}

} // namespace
