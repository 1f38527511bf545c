// A phase's curve as the transfer loop records it, on small real files and a clock of the test's
// own: every sample holds the bytes moved by the time it was taken, in bytes, and an aborted
// phase's last sample is what its record says the phase moved.
#include "engine/phase_record.h"
#include "engine/timed_phases.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kBlockKB = 1;
constexpr std::uint64_t kBlockBytes = kBlockKB * 1024;

class PhaseSamplesTest : public testing::Test {
protected:
    static RunPlan Plan(std::int32_t blockCount) { return CachedKBPlan(blockCount); }

    ScratchDir scratch_;
    std::string path_ = scratch_.file("VRNcurve.tmp");
    std::vector<char> buffer_ = std::vector<char>(kBlockBytes + 1);
    RecordingSink sink_;
    StopRequest stop_;
};

TEST_F(PhaseSamplesTest, EachInterimSampleHoldsTheBlocksDoneWhenItWasTaken) {
    // The tick moves 100 ms at each reading: one reading at the open, then one after each block,
    // so block i ends at (i + 1) * 100 ms, a sample interval each, with i + 1 blocks done.
    constexpr std::int32_t kBlocks = 20;
    ASSERT_TRUE(MakeFile(path_, kBlocks * kBlockBytes));
    PhaseRunner runner(sink_, stop_, FakeClock::Make(100));
    const PhaseOutcome outcome = runner.Read(path_.c_str(), buffer_.data(), Plan(kBlocks));
    ASSERT_TRUE(outcome.Done());
    ASSERT_EQ(outcome.samples.size(), static_cast<std::size_t>(kBlocks) + 1);
    for (std::int32_t i = 0; i < kBlocks; ++i) {
        const PhaseSample& sample = outcome.samples[static_cast<std::size_t>(i)];
        EXPECT_EQ(sample.elapsedMs, static_cast<std::uint32_t>(i + 1) * 100) << "sample " << i;
        EXPECT_EQ(sample.bytes, static_cast<std::uint64_t>(i + 1) * kBlockBytes) << "sample " << i;
    }
    EXPECT_EQ(outcome.samples.back().bytes, kBlocks * kBlockBytes);
    EXPECT_EQ(outcome.samples.back().elapsedMs, outcome.elapsedMs);
}

// The abort comes after block 10 (the eleventh): the record's interim figure counts the blocks
// before it, as the window's hint does, and the curve ends at the bytes really moved, in bytes.
TEST_F(PhaseSamplesTest, AbortedPhasesLastSampleIsTheBytesReallyMoved) {
    SinkStoppingAtBlock sink(stop_, 10);
    constexpr std::int32_t kBlocks = 64;
    ASSERT_TRUE(MakeFile(path_, kBlocks * kBlockBytes));
    PhaseRunner runner(sink, stop_, FakeClock::Make(2));
    const PhaseOutcome outcome = runner.Read(path_.c_str(), buffer_.data(), Plan(kBlocks));
    ASSERT_EQ(outcome.end, PhaseEnd::Aborted);
    ASSERT_FALSE(outcome.samples.empty());
    const PhaseRecord record = RecordPhase(TimedPhase::Read, outcome, Plan(kBlocks));
    EXPECT_EQ(record.bytes, 10 * kBlockBytes);
    EXPECT_EQ(outcome.samples.back().bytes, 11 * kBlockBytes);
    EXPECT_EQ(outcome.samples.back().elapsedMs, record.elapsedMs);
    for (std::size_t i = 1; i < outcome.samples.size(); ++i)
        EXPECT_GE(outcome.samples[i].bytes, outcome.samples[i - 1].bytes) << "sample " << i;
}

} // namespace
