// Runs through the real window: what the user sees during and after a run, and what is left on
// the disk.
#include "main_window_fixture.h"
#include "support/case_names.h"

#include <ostream>

#include <QRegularExpression>

namespace {

// Drives whole runs through the real window and checks the list, the result fields, the button and
// the disk. A test first fills the size fields, then registers with WhenDuringRun what is to
// happen once the gauge stands over a given field, and only then clicks Run. That order matters
// because ClickRun comes back when the run is over, so checks of the running state must sit in the
// callback and checks of the outcome follow the click. Other tests abort, close the window or
// enter unusable sizes and expect it to end up idle again.
const QRegularExpression kSequentialLine(R"(^(\d+)MB in \d+\.\d\ds = \d+\.\dMB per second$)");
const QRegularExpression kRandomLine(R"(^(\d+)MB in \d+\.\d\ds = \d+\.\dMB per second$)");

} // namespace

TEST_F(MainWindowTest, CompleteRunShowsThreeResultLinesAndLeavesNoFile) {
    SetSizes(16, 4);
    QStringList filesDuringRun;
    WhenDuringRun(GaugeOver(W().cReads), [&] { filesDuringRun = TestFiles(); });
    ClickRun();

    EXPECT_EQ(filesDuringRun.size(), 1) << "the run's own VRN file exists while it runs";
    const auto write = kSequentialLine.match(W().cWrites->Text());
    const auto read = kSequentialLine.match(W().cReads->Text());
    const auto random = kRandomLine.match(W().cRandom->Text());
    // A failed match captures empty strings, so the assertions stop here with the field's text
    // before the megabytes are compared.
    ASSERT_TRUE(write.hasMatch()) << W().cWrites->Text().toStdString();
    ASSERT_TRUE(read.hasMatch()) << W().cReads->Text().toStdString();
    ASSERT_TRUE(random.hasMatch()) << W().cRandom->Text().toStdString();
    EXPECT_EQ(write.captured(1), "16");
    EXPECT_EQ(read.captured(1), "16");
    // The random phase moves a tenth of the 4096 blocks, rounded down to 409: 409 * 4 KB is 1636
    // KB, or 1.6 MB, and the line drops the fraction.
    EXPECT_EQ(random.captured(1), "1");
    EXPECT_EQ(W().cMsg->Lines(),
              (QStringList{"initializing buffer...", "Sequential write of 4096 blocks of 4KB...",
                           "Sequential read of 4096 blocks of 4KB",
                           "Random read/write of 409 blocks of 4KB", "Done!"}));
    // With five lines in the list, index 1 on top means it has scrolled by one line to follow the
    // newest entry.
    EXPECT_EQ(W().cMsg->TopIndex(), 1);
    ExpectIdle();
    EXPECT_EQ(QApplication::focusWidget(), W().cOk);
    EXPECT_TRUE(TestFiles().isEmpty());
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(MainWindowTest, SettingsAreLockedAndCaptionSaysAbortDuringARun) {
    SetSizes(10, 64);
    // The expectations in the callback count only if it runs; without this flag a run that never
    // reached the write phase would pass unchecked.
    bool checked = false;
    WhenDuringRun(GaugeOver(W().cWrites), [&] {
        checked = true;
        EXPECT_EQ(W().cOk->Caption(), "Abort");
        for (QWidget* setting : SettingsControls())
            EXPECT_FALSE(setting->isEnabled()) << setting->objectName().toStdString();
        for (QWidget* usable : std::initializer_list<QWidget*>{
                 W().cOk, W().lTestFileSize, W().lChunksize, W().cRandomReadWrite})
            EXPECT_TRUE(usable->isEnabled()) << usable->objectName().toStdString();
        // The gauge takes the place of the field whose phase is running, so the field is hidden
        // and the gauge has its left edge and width.
        EXPECT_FALSE(W().cWrites->isVisible());
        EXPECT_EQ(W().cGauge->x(), W().cWrites->x());
        EXPECT_EQ(W().cGauge->width(), W().cWrites->width());
        EXPECT_EQ(W().cReads->Text(), "Pending...");
        EXPECT_EQ(W().cRandom->Text(), "Pending...");
    });
    ClickRun();
    EXPECT_TRUE(checked);
    ExpectIdle();
}

TEST_F(MainWindowTest, EnterInTheSizeFieldStartsARun) {
    SetSizes(10, 64);
    W().cTestMbs->setFocus();
    QTest::keyClick(W().cTestMbs, Qt::Key_Return);
    // value(0) gives an empty string for an empty list, so a run that never started fails here
    // instead of reading out of range.
    EXPECT_EQ(W().cMsg->Lines().value(0), "initializing buffer...");
    EXPECT_EQ(W().cOk->Caption(), "Run");
}

TEST_F(MainWindowTest, AbortDuringTheWritePhaseLeavesTheInterimMeasurement) {
    SetSizes(10, 64);
    W().cReads->SetHint("stale");
    WhenDuringRun(GaugeOver(W().cWrites, 10), [&] { QTest::mouseClick(W().cOk, Qt::LeftButton); });
    ClickRun();

    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    // The field itself only says that the run was aborted; the partial figures are in its hint,
    // which has to be switched on to be seen.
    EXPECT_TRUE(W().cWrites->ShowHint());
    // 640KB is ten blocks of 64 KB, matching the 10 passed to GaugeOver; time and rate depend on
    // the disk, so the pattern leaves them open.
    EXPECT_TRUE(QRegularExpression(R"(^Measured thus far: 640KB in \d+ms = ~\d+MB/s$)")
                    .match(W().cWrites->Hint())
                    .hasMatch())
        << W().cWrites->Hint().toStdString();
    EXPECT_EQ(W().cReads->Text(), "Pending...");
    EXPECT_EQ(W().cRandom->Text(), "Pending...");
    EXPECT_EQ(W().cMsg->Lines().last(), "Aborted...");
    ExpectIdle();
    EXPECT_EQ(QApplication::focusWidget(), W().cOk);
}

TEST_F(MainWindowTest, AbortBetweenTwoPhasesStopsTheNextAfterOneBlock) {
    SetSizes(10, 64);
    // The controller pumps before the read phase starts, with the gauge already over cReads.
    WhenDuringRun(GaugeOver(W().cReads), [&] { QTest::mouseClick(W().cOk, Qt::LeftButton); });
    ClickRun();

    // The write phase had finished before the click, so its full result survives the abort.
    EXPECT_TRUE(kSequentialLine.match(W().cWrites->Text()).hasMatch());
    EXPECT_EQ(W().cReads->Text(), "Aborted...");
    EXPECT_TRUE(W().cReads->Hint().startsWith("Measured thus far: 0KB in "))
        << W().cReads->Hint().toStdString();
    EXPECT_EQ(W().cRandom->Text(), "Pending...");
    ExpectIdle();
}

TEST_F(MainWindowTest, CloseRequestDuringARunStopsItAndKeepsTheWindow) {
    SetSizes(10, 64);
    bool refused = false;
    WhenDuringRun(GaugeOver(W().cWrites, 5), [&] {
        QWidget* focusBefore = QApplication::focusWidget();
        // close() returns false when the window ignores the close event, which is how the refusal
        // is seen.
        refused = !W().close();
        EXPECT_FALSE(Running) << "the close request asks the run to stop";
        // Running is already false, but the run has not unwound yet: the caption stays Abort until
        // it has.
        EXPECT_EQ(W().cOk->Caption(), "Abort");
        EXPECT_EQ(QApplication::focusWidget(), focusBefore);
    });
    ClickRun();

    EXPECT_TRUE(refused);
    EXPECT_TRUE(W().isVisible());
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    ExpectIdle();
    EXPECT_TRUE(W().close()) << "once idle, a close request closes";
}

TEST_F(MainWindowTest, BlockLargerThanTheFileMakesOneBlockAndAMegabyte) {
    SetSizes(10, 20000);
    ClickRun();

    // 20000 KB is 19.53 MB, so the size field is raised from 10 to 20, the next whole megabyte
    // that holds the block.
    EXPECT_EQ(W().cTestMbs->Text(), "20");
    const QStringList lines = W().cMsg->Lines();
    EXPECT_TRUE(lines.contains("Sequential write of 1 blocks of 20000KB..."))
        << lines.join("|").toStdString();
    // A tenth of one block rounds down to 0 in this message, yet the phase still moves one block,
    // as its result line below shows.
    EXPECT_TRUE(lines.contains("Random read/write of 0 blocks of 20000KB"));
    // One direct transfer of 20000 KB takes milliseconds on any disk, so every phase has a time;
    // each line counts the one block that phase moved, not the 20 MB file.
    for (TEdit* field : {W().cWrites, W().cReads, W().cRandom})
        EXPECT_TRUE(field->Text().startsWith("19MB in ")) << field->Text().toStdString();
    ExpectIdle();
}

struct BadSizesCase {
    const char* testSize;
    const char* blockSize;
    const char* boxText;
};

inline std::ostream& operator<<(std::ostream& out, const BadSizesCase& c) {
    return out << "size [" << c.testSize << "] block [" << c.blockSize << "]";
}

// The fixture is already a gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadSizesTest : public MainWindowTest, public testing::WithParamInterface<BadSizesCase> {};

TEST_P(BadSizesTest, AreRefusedWithABoxAndLeaveTheWindowIdle) {
    W().cTestMbs->SetText(GetParam().testSize);
    W().cChunkSize->SetText(GetParam().blockSize);
    ClickRun();

    // Must stop the test on failure, since the next lines index the first box.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, GetParam().boxText);
    EXPECT_EQ(boxes_.Boxes()[0].title, "Varnel");
    ExpectIdle();
    // The refusal comes before any phase is prepared: the field has not even changed to Pending...
    EXPECT_EQ(W().cWrites->Text(), "Not tested...");
}

// In the last case both numbers are valid by themselves, but 3000000 MB is 3072000000 KB, beyond
// the 2147483647 a signed 32-bit integer can hold.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadSizesTest,
    testing::Values(BadSizesCase{"", "64", "'' is not a valid integer value."},
                    BadSizesCase{"20", "", "'' is not a valid integer value."},
                    BadSizesCase{"20", "0", "The block size must be at least 1 KB."},
                    BadSizesCase{"3000000", "64", "The sizes are larger than a test can handle."}),
    PrintedCaseName());

TEST_F(MainWindowTest, SecondRunClearsTheListAndKeepsAnEarlierHintUntilItsPhase) {
    SetSizes(10, 64);
    // Planting the hint by hand stands in for an earlier aborted run, so a single click is enough
    // here.
    W().cRandom->SetHint("Measured thus far: earlier");
    W().cRandom->SetShowHint(true);
    WhenDuringRun(GaugeOver(W().cWrites), [&] {
        EXPECT_EQ(W().cMsg->Lines().first(), "initializing buffer...");
        EXPECT_TRUE(W().cRandom->ShowHint()) << "the random field's phase has not started";
    });
    ClickRun();
    // If the new run appended to the list instead of clearing it, a line from before the run would
    // still be found.
    EXPECT_FALSE(W().cMsg->Lines().contains("Testpath: " + TestDirectory()));
    EXPECT_FALSE(W().cWrites->ShowHint());
}
