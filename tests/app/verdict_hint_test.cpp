// A completed phase whose figure is not the disk's says so in its result field's hint; the next
// run's start of that phase clears it.
#include "engine/verdict.h"
#include "main_window_fixture.h"

namespace {

using VerdictHintTest = MainWindowTest;

TEST_F(VerdictHintTest, ACachedReadNamesTheCacheInItsFieldsHint) {
    // Cache enabled, 10 MB: the read that follows the write comes from the page cache.
    W().cCacheEnabled->click();
    ASSERT_TRUE(W().cCacheEnabled->Checked());
    SetSizes(10, 64);
    ClickRun();
    ASSERT_NE(W().LastRecord(), nullptr);
    const std::vector<PhaseRecord>& phases = W().LastRecord()->runs.front().phases;
    ASSERT_EQ(phases.size(), 3u);
    const PhaseRecord& read = phases[1];
    ASSERT_TRUE(read.verdict.has_value());
    if (*read.verdict == Verdict::Unknown || *read.verdict == Verdict::Memory)
        GTEST_SKIP() << "the test folder " << TestDirectory().toStdString()
                     << " has no block device with counters (verdict " << VerdictName(*read.verdict)
                     << ")";
    ASSERT_EQ(*read.verdict, Verdict::Cache) << read.verdictText;
    EXPECT_EQ(W().cReads->Hint().toStdString(), read.verdictText);
    EXPECT_TRUE(W().cReads->ShowHint());
    // Each field holds its own phase's verdict, or nothing where the disk carried the figure.
    for (const PhaseRecord& phase : phases) {
        TEdit* field = phase.phase == TimedPhase::Write  ? W().cWrites
                       : phase.phase == TimedPhase::Read ? W().cReads
                                                         : W().cRandom;
        if (phase.verdict == Verdict::Disk)
            EXPECT_TRUE(field->Hint().isEmpty());
        else
            EXPECT_EQ(field->Hint().toStdString(), phase.verdictText);
    }

    // The next run's read starts: the hint no longer shows.
    bool cleared = false;
    WhenDuringRun(GaugeOver(W().cReads), [&] { cleared = !W().cReads->ShowHint(); });
    ClickRun();
    EXPECT_TRUE(cleared);
}

TEST_F(VerdictHintTest, ADiskVerdictLeavesTheFieldAsItWas) {
    SetSizes(4, 64);
    ClickRun();
    ASSERT_NE(W().LastRecord(), nullptr);
    for (const PhaseRecord& phase : W().LastRecord()->runs.front().phases) {
        if (phase.verdict != Verdict::Disk) continue;
        TEdit* field = phase.phase == TimedPhase::Write  ? W().cWrites
                       : phase.phase == TimedPhase::Read ? W().cReads
                                                         : W().cRandom;
        EXPECT_TRUE(field->Hint().isEmpty()) << field->objectName().toStdString();
    }
}

} // namespace
