// The cache modes and the random-mode button: how they set each other, and that every mode is
// really measured with its own way of opening the file.
#include "main_window_fixture.h"
#include "support/case_names.h"

#include "engine/record_json.h"
#include "platform/file_api.h"
#include <ostream>

#include <fcntl.h>
#include <vector>

namespace {

// Checks what the cache modes and the random-mode button do to the main window, and then what they
// do to a real run. The first tests click the controls and read back check boxes, sizes and
// captions. The later ones run the benchmark, some with an observer that collects events for files
// whose path contains "/VRN", and identify the phases by the order of the opens: write, read,
// random. The last two click the random-mode button in the middle of a run and check the messages,
// the file access and the record.
struct ModeCase {
    const char* mode;
    TCheckBoxState flush;
    TCheckBoxState optimise;
    bool refinementsEnabled;
    const char* testSize;
};

inline std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
    return out << c.mode;
}

} // namespace

class CacheModeTest : public MainWindowTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(CacheModeTest, SetsTheRefinementsAndResetsBothSizes) {
    const ModeCase& c = GetParam();
    W().cCacheEnabled->SetChecked(true); // start from another mode than each case's own
    W().cCacheDisabled->SetChecked(true);
    // Neither 77 nor 4 is a value that a reset gives, so a size left alone cannot be mistaken for
    // one that was reset.
    W().cTestMbs->SetText("77");
    W().cChunkSize->SetText("4");
    auto* mode = W().findChild<TRadioButton*>(c.mode);
    QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(4, 8));

    EXPECT_TRUE(mode->Checked());
    EXPECT_EQ(W().cFlushCache->State(), c.flush);
    EXPECT_EQ(W().cOptCache->State(), c.optimise);
    EXPECT_EQ(W().cFlushCache->isEnabled(), c.refinementsEnabled);
    EXPECT_EQ(W().cOptCache->isEnabled(), c.refinementsEnabled);
    // The setup above already leaves the window in cCacheDisabled, so for that case the click is
    // no change of mode and the sizes are not compared.
    // DisabledModeFromAnotherModeResetsToFreeMemory covers them from a different starting mode.
    if (c.mode != std::string("cCacheDisabled")) {
        EXPECT_EQ(W().cTestMbs->Text(), c.testSize);
        EXPECT_EQ(W().cChunkSize->Text(), "64");
    }
}

// The grayed box of cCacheAsTemp is a third state, which is why the cases hold a TCheckBoxState
// and not a bool.
INSTANTIATE_TEST_SUITE_P(
    Modes, CacheModeTest,
    testing::Values(ModeCase{"cCacheEnabled", cbChecked, cbChecked, true, "6000"},
                    ModeCase{"cCacheAsTemp", cbUnchecked, cbGrayed, false, "6000"},
                    ModeCase{"cCacheDisabled", cbUnchecked, cbUnchecked, false, "2000"}),
    PrintedCaseName());

TEST_F(MainWindowTest, DisabledModeFromAnotherModeResetsToFreeMemory) {
    W().cCacheAsTemp->SetChecked(true);
    W().cChunkSize->SetText("4");
    QTest::mouseClick(W().cCacheDisabled, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(W().cTestMbs->Text(), "2000");
    EXPECT_EQ(W().cChunkSize->Text(), "64");
    EXPECT_EQ(W().cOptCache->State(), cbUnchecked);
}

TEST_F(MainWindowTest, EnabledModeComesBackWithBothRefinementsChecked) {
    QTest::mouseClick(W().cCacheEnabled, Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(W().cFlushCache, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(W().cFlushCache->State(), cbUnchecked) << "the user may clear it";
    // A marker: a mode reset would overwrite 123, so finding it after the next click shows that no
    // reset took place.
    W().cTestMbs->SetText("123");
    QTest::mouseClick(W().cCacheEnabled, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(W().cFlushCache->State(), cbUnchecked)
        << "a click on the checked mode changes nothing";
    EXPECT_EQ(W().cTestMbs->Text(), "123");
    // Leaving the mode and coming back is a real change, and it discards the cleared flush box.
    QTest::mouseClick(W().cCacheDisabled, Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseClick(W().cCacheEnabled, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(W().cFlushCache->State(), cbChecked);
    EXPECT_EQ(W().cOptCache->State(), cbChecked);
}

TEST_F(MainWindowTest, RandomModeButtonTogglesItsCaption) {
    QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton);
    EXPECT_FALSE(W().cRandomReadWrite->Down());
    EXPECT_EQ(W().cRandomReadWrite->Caption(), "read only");
    QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton);
    EXPECT_TRUE(W().cRandomReadWrite->Down());
    EXPECT_EQ(W().cRandomReadWrite->Caption(), "read/write");
}

namespace {

// The first three fields set the run up; the last three are what the open events have to report.
// sequentialHint applies to both the write and the read phase, randomHint to the random phase
// alone.
struct MeasuredModeCase {
    const char* mode;
    bool optimise; // in the enabled mode
    bool flush;    // in the enabled mode
    bool directIo;
    int sequentialHint;
    int randomHint;
};

// Three cases share cCacheEnabled, and the suffixes tell them apart, as in "cCacheEnabled
// optimised flushed".
inline std::ostream& operator<<(std::ostream& out, const MeasuredModeCase& c) {
    return out << c.mode << (c.optimise ? " optimised" : "") << (c.flush ? " flushed" : "");
}

class MeasuredModeTest : public MainWindowTest,
                         public testing::WithParamInterface<MeasuredModeCase> {
protected:
    void TearDown() override {
        // The observer refers to a vector local to the test body, which is gone by now, so it is
        // dropped before the base class takes its turn. Doing it here also covers a test that an
        // assert ended early.
        SetFileEventObserverForTesting({});
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_P(MeasuredModeTest, EveryPhaseOpensTheFileWithTheModesFlags) {
    const MeasuredModeCase& c = GetParam();
    W().findChild<TRadioButton*>(c.mode)->SetChecked(true);
    // Only this mode leaves the two boxes to the user; the others set and lock them, and their
    // cases have both fields false.
    if (W().cCacheEnabled->Checked()) {
        W().cOptCache->SetChecked(c.optimise);
        W().cFlushCache->SetChecked(c.flush);
    }
    // Large enough in block count that even a cached random phase takes milliseconds.
    SetSizes(64, 4);
    std::vector<FileEvent> events;
    // Set after the controls are prepared and before the run, and narrowed by path so that other
    // files the program opens do not disturb the counts.
    SetFileEventObserverForTesting([&](const FileEvent& event) {
        if (QString::fromStdString(event.fileName).contains("/VRN")) events.push_back(event);
    });
    ClickRun();

    ASSERT_EQ(W().cMsg->Lines().last(), "Done!") << W().cMsg->Lines().join("|").toStdString();
    std::vector<FileEvent> opens;
    int flushes = 0;
    // Whatever is not an open counts as a flush, so a further kind of event would have to be
    // sorted out here. The comma expression only gives both branches the type int.
    for (const FileEvent& event : events)
        (event.kind == FileEvent::Kind::Opened ? (opens.push_back(event), 0) : ++flushes);
    // An assert, because the checks below index the three opens by phase.
    ASSERT_EQ(opens.size(), 3u) << "write, read and random phase";
    for (const FileEvent& open : opens)
        EXPECT_EQ(open.info.directIo, c.directIo);
    EXPECT_EQ(opens[0].info.accessHint, c.sequentialHint);
    EXPECT_EQ(opens[1].info.accessHint, c.sequentialHint);
    EXPECT_EQ(opens[2].info.accessHint, c.randomHint);
    // A flush is expected once for the whole run, not once for each phase.
    EXPECT_EQ(flushes, c.flush ? 1 : 0);
    EXPECT_EQ(W().cMsg->Lines().contains("Flushing cached writes to disk..."), c.flush);
    if (c.flush) {
        // The flush message has to follow the write message directly, which places the flush
        // before the read phase. The count is 64 MB in 4 KB blocks: 64 * 1024 / 4 = 16384.
        EXPECT_EQ(W().cMsg->Lines().indexOf("Flushing cached writes to disk..."),
                  W().cMsg->Lines().indexOf("Sequential write of 16384 blocks of 4KB...") + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MeasuredModeTest,
    testing::Values(MeasuredModeCase{"cCacheDisabled", false, false, true, 0, 0},
                    MeasuredModeCase{"cCacheAsTemp", false, false, false, 0, 0},
                    MeasuredModeCase{"cCacheEnabled", true, false, false, POSIX_FADV_SEQUENTIAL,
                                     POSIX_FADV_RANDOM},
                    MeasuredModeCase{"cCacheEnabled", false, true, false, 0, 0},
                    MeasuredModeCase{"cCacheEnabled", true, true, false, POSIX_FADV_SEQUENTIAL,
                                     POSIX_FADV_RANDOM}),
    PrintedCaseName());

// The click falls in the write phase, well before the random phase begins and reads the button. 10
// MB in 64 KB blocks is 160 blocks, and the random phase does a tenth of them, hence 16 in the
// message.
TEST_F(MainWindowTest, RandomModeClickedDuringTheSequentialPhasesChangesThatRun) {
    SetSizes(10, 64);
    QStringList random;
    WhenDuringRun(GaugeOver(W().cWrites),
                  [&] { QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton); });
    ClickRun();
    EXPECT_TRUE(W().cMsg->Lines().contains("Random read of 16 blocks of 64KB"))
        << W().cMsg->Lines().join("|").toStdString();
    EXPECT_EQ(W().cRandomReadWrite->Caption(), "read only");
}

// The run's record was made from the settings at the start; the random phase reads the button as
// it begins. The record, its text and its JSON say what the phase did.
TEST_F(MainWindowTest, RecordSaysTheRandomModeThePhaseUsed) {
    SetSizes(10, 64);
    std::vector<FileEvent> opens;
    SetFileEventObserverForTesting([&](const FileEvent& event) {
        if (event.kind == FileEvent::Kind::Opened &&
            QString::fromStdString(event.fileName).contains("/VRN"))
            opens.push_back(event);
    });
    // Clicking in the read phase makes sure the run and its record have long begun with the old
    // setting.
    WhenDuringRun(GaugeOver(W().cReads),
                  [&] { QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton); });
    ClickRun();
    // This test uses the plain fixture and not MeasuredModeTest, so it removes the observer
    // itself, ahead of the asserts that could return early while opens is still referred to.
    SetFileEventObserverForTesting({});

    ASSERT_EQ(opens.size(), 3u);
    // The third open belongs to the random phase. It shows what really happened to the file, and
    // the record and its JSON are then held to the same answer.
    EXPECT_FALSE(opens[2].info.writable) << "the random phase read only";
    ASSERT_NE(W().LastRecord(), nullptr);
    EXPECT_FALSE(W().LastRecord()->settings.randomReadWrite);
    EXPECT_EQ(RecordToJson(*W().LastRecord())["settings"]["random"], "read");
}
