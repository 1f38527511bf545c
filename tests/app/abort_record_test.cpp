// After Abort, Copy and Save results give this aborted run's record: its completed phases, the
// aborted phase with its figures so far, and the phases it never reached named as not run; never
// the run before it as if it were this one.
#include "app/results_menu.h"
#include "engine/record_text.h"
#include "main_window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <ostream>

namespace {

struct AbortCase {
    const char* name;
    TimedPhase abortedIn;
};

void PrintTo(const AbortCase& c, std::ostream* out) {
    *out << c.name;
}

class AbortRecordTest : public MainWindowTest, public testing::WithParamInterface<AbortCase> {
protected:
    TEdit* Field(TimedPhase phase) {
        return phase == TimedPhase::Write  ? W().cWrites
               : phase == TimedPhase::Read ? W().cReads
                                           : W().cRandom;
    }
    QString Copied() {
        QGuiApplication::clipboard()->setText("before");
        W().findChild<QAction*>("aCopyResults")->trigger();
        return QGuiApplication::clipboard()->text();
    }
};

TEST_P(AbortRecordTest, CopyResultsGivesTheAbortedRun) {
    const TimedPhase aborted = GetParam().abortedIn;
    // A whole run first: its record must not stand in for the aborted one.
    SetSizes(10, 64);
    ClickRun();
    ASSERT_NE(W().LastRecord(), nullptr);
    const std::string completeText = RecordText(*W().LastRecord());

    SetSizes(64, 4); // long enough phases to abort in any of them
    // The gauge keeps the last phase's figure for a moment as it moves over the next field:
    // abort once this phase has taken it from its start to a sixth of the way.
    bool started = false;
    WhenDuringRun(
        [&] {
            started = started || (GaugeOver(Field(aborted))() && W().cGauge->Progress() < 16);
            return started && GaugeOver(Field(aborted), 16)();
        },
        [&] { QTest::mouseClick(W().cOk, Qt::LeftButton); });
    ClickRun();
    ASSERT_EQ(W().cMsg->Lines().last(), "Aborted...");

    const RunRecord* record = W().LastRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->settings.sizeMB, 64);
    EXPECT_EQ(record->settings.blockKB, 4);
    const std::vector<PhaseRecord>& phases = record->runs.front().phases;
    const auto abortedIndex = static_cast<std::size_t>(aborted);
    ASSERT_EQ(phases.size(), abortedIndex + 1);
    for (std::size_t i = 0; i < abortedIndex; ++i)
        EXPECT_EQ(phases[i].end, PhaseEnd::Done) << i;
    EXPECT_EQ(phases.back().end, PhaseEnd::Aborted);
    EXPECT_GT(phases.back().bytes, 0u);

    const QString copied = Copied();
    EXPECT_NE(copied.toStdString(), completeText);
    EXPECT_EQ(copied.toStdString(), RecordText(*record));
    EXPECT_TRUE(copied.contains("Test size 64 MB, block size 4 KB")) << copied.toStdString();
    // The aborted phase with the figures its field's hint shows.
    const QString abortedLine =
        QString::fromLatin1(PhaseLabel(aborted)) + " Aborted... (" + Field(aborted)->Hint() + ")";
    EXPECT_TRUE(copied.contains(abortedLine)) << copied.toStdString();
    for (std::size_t i = 0; i < abortedIndex; ++i)
        EXPECT_TRUE(copied.contains(QString::fromLatin1(PhaseLabel(kTimedPhases[i])) + " " +
                                    Field(kTimedPhases[i])->Text()))
            << copied.toStdString();
    for (std::size_t i = abortedIndex + 1; i < 3; ++i)
        EXPECT_TRUE(
            copied.contains(QString::fromLatin1(PhaseLabel(kTimedPhases[i])) + " not run\n"))
            << copied.toStdString();
    EXPECT_EQ(copied.count("not run"), static_cast<qsizetype>(2 - abortedIndex));
}

INSTANTIATE_TEST_SUITE_P(Phases, AbortRecordTest,
                         testing::Values(AbortCase{"InTheWrite", TimedPhase::Write},
                                         AbortCase{"InTheRead", TimedPhase::Read},
                                         AbortCase{"InTheRandomPhase", TimedPhase::Random}),
                         [](const testing::TestParamInfo<AbortCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
