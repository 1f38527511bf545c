// What the gauge and the message pump show of each phase, seen only from outside the window: a
// timer that fires at every pass of the message pump records where the gauge stands and what it
// holds, and whether the run has its test file open at that moment.
#include "main_window_fixture.h"
#include "support/open_files.h"

#include <ostream>

namespace {

struct PumpSeen {
    QString fieldUnderGauge;
    int maxValue = 0;
    int progress = 0;
    int percentDone = 0;
    QString lastMessage;
    bool testFileExists = false;
    bool testFileOpen = false;
};

class PhaseGaugeTest : public MainWindowTest {
protected:
    // Records every pass of the message pump during the run while the gauge is shown.
    void RecordPumps() {
        auto* timer = new QTimer(window_.get());
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            if (!Running || !W().cGauge->isVisible()) return;
            PumpSeen seen;
            for (TEdit* field : {W().cWrites, W().cReads, W().cRandom})
                if (W().cGauge->y() == field->y()) seen.fieldUnderGauge = field->objectName();
            seen.maxValue = W().cGauge->MaxValue();
            seen.progress = W().cGauge->Progress();
            seen.percentDone = W().cGauge->PercentDone();
            seen.lastMessage = W().cMsg->Lines().value(W().cMsg->Lines().size() - 1);
            const QStringList files = TestFiles();
            seen.testFileExists = files.size() == 1;
            seen.testFileOpen =
                seen.testFileExists && OpenStateOf(scratch_.filePath(files[0])).has_value();
            pumps_.push_back(seen);
        });
        timer->start(0);
    }

    std::vector<PumpSeen> PumpsOver(const QString& field) const {
        std::vector<PumpSeen> over;
        for (const PumpSeen& seen : pumps_)
            if (seen.fieldUnderGauge == field) over.push_back(seen);
        return over;
    }

    std::vector<PumpSeen> pumps_;
};

struct GaugeCase {
    const char* name;
    int testSizeMB;
    int blockSizeKB;
    const char* field;
    int operations;   // blocks of a sequential phase, operations of the random one
    int lastProgress; // the largest multiple of the pump interval below the operations
    int lastPercent;  // what the gauge shows at the end of the phase
};

void PrintTo(const GaugeCase& c, std::ostream* out) {
    *out << c.name;
}

class GaugeLastStepTest : public PhaseGaugeTest, public testing::WithParamInterface<GaugeCase> {};

} // namespace

TEST_P(GaugeLastStepTest, MaximumIsOneBelowTheCountSoTheLastStepFillsIt) {
    SetSizes(GetParam().testSizeMB, GetParam().blockSizeKB);
    RecordPumps();
    ClickRun();

    const std::vector<PumpSeen> over = PumpsOver(GetParam().field);
    ASSERT_FALSE(over.empty()) << "the pump ran while the gauge stood over the field";
    const PumpSeen& last = over.back();
    EXPECT_EQ(last.maxValue, GetParam().operations - 1);
    EXPECT_EQ(last.progress, GetParam().lastProgress);
    EXPECT_EQ(last.percentDone, GetParam().lastPercent);
}

// 10 MB in 64 KB blocks: 160 blocks and 16 random operations, every one pumped, so the gauge
// ends full. 16 MB in 4 KB blocks: 4096 blocks pumped every 40th, so it stops at 4080 of 4095.
INSTANTIATE_TEST_SUITE_P(
    Phases, GaugeLastStepTest,
    testing::Values(GaugeCase{"WriteEveryBlockPumped", 10, 64, "cWrites", 160, 159, 100},
                    GaugeCase{"ReadEveryBlockPumped", 10, 64, "cReads", 160, 159, 100},
                    GaugeCase{"RandomEveryOperationPumped", 10, 64, "cRandom", 16, 15, 100},
                    GaugeCase{"WriteEveryFortiethBlockPumped", 16, 4, "cWrites", 4096, 4080, 99},
                    GaugeCase{"ReadEveryFortiethBlockPumped", 16, 4, "cReads", 4096, 4080, 99}),
    [](const testing::TestParamInfo<GaugeCase>& info) { return info.param.name; });

namespace {

struct PumpBeforeCase {
    const char* name;
    const char* field;
    const char* message; // the phase's line in the message list, added before the pump
};

void PrintTo(const PumpBeforeCase& c, std::ostream* out) {
    *out << c.name;
}

class PumpBeforePhaseTest : public PhaseGaugeTest,
                            public testing::WithParamInterface<PumpBeforeCase> {};

} // namespace

// Between two phases the window pumps once with the gauge already over the next field, before
// that phase opens the file: a click there is handled before the phase moves a block. Every pump
// inside the phase comes after its first block, with the file open.
TEST_P(PumpBeforePhaseTest, WindowPumpsWithTheGaugeInPlaceBeforeThePhaseOpensTheFile) {
    SetSizes(10, 64);
    RecordPumps();
    ClickRun();

    const std::vector<PumpSeen> over = PumpsOver(GetParam().field);
    ASSERT_GE(over.size(), 2u);
    const PumpSeen& first = over.front();
    EXPECT_EQ(first.lastMessage.toStdString(), GetParam().message);
    EXPECT_TRUE(first.testFileExists);
    EXPECT_FALSE(first.testFileOpen) << "the first pump over the field came from inside the phase";
    EXPECT_TRUE(over[1].testFileOpen) << "the phase's own pumps run with its file open";
}

INSTANTIATE_TEST_SUITE_P(
    Phases, PumpBeforePhaseTest,
    testing::Values(PumpBeforeCase{"Read", "cReads", "Sequential read of 160 blocks of 64KB"},
                    PumpBeforeCase{"Random", "cRandom", "Random read/write of 16 blocks of 64KB"}),
    [](const testing::TestParamInfo<PumpBeforeCase>& info) { return info.param.name; });
