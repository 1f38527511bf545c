// Where the test file goes, as the user chooses it in the "Path of testfile" group.
#include "main_window_fixture.h"
#include "support/folder_browser_driver.h"

#include <QRadioButton>

namespace {

// Drives the cPath radio group by mouse and checks that the chosen index, TestPath, the group's
// hint and the "Testpath:" line in cMsg agree. ClickItem presses near the left edge of an item
// instead of at its centre. Where index 2 opens the folder dialog, a FolderBrowserDriver must
// exist before the click, because its callback answers the dialog while the click is still being
// handled.
void ClickItem(TRadioGroup* group, int index) {
    QTest::mouseClick(group->Item(index), Qt::LeftButton, {}, QPoint(4, 8));
}

} // namespace

TEST_F(MainWindowTest, ApplicationPathIsTheProgramsDirectoryWithItsClosingSeparator) {
    ClickItem(W().cPath, 1);
    const QString expected = QCoreApplication::applicationDirPath() + "/";
    EXPECT_EQ(W().cPath->ItemIndex(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(W().TestPath), expected);
    EXPECT_EQ(W().cMsg->Lines(), QStringList{"Testpath: " + expected});
    EXPECT_EQ(W().cPath->Hint(), expected);
}

TEST_F(MainWindowTest, PickedFolderBecomesTheTestPath) {
    const QString picked = scratch_.filePath("picked");
    ASSERT_TRUE(QDir().mkdir(picked));
    QString title;
    QWidget* owner = nullptr;
    // Title and owner are copied out while the dialog is open and compared after the click has
    // returned.
    FolderBrowserDriver driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        owner = dialog.parentWidget();
        EXPECT_TRUE(dialog.options().testFlag(QFileDialog::ShowDirsOnly));
        dialog.setDirectory(picked);
        FolderBrowserDriver::Accept(dialog);
    });
    ClickItem(W().cPath, 2);

    // Without this, a dialog that never opened would show up only as puzzling mismatches below.
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(title, "Select a file location to test");
    EXPECT_EQ(owner, &W());
    EXPECT_EQ(W().cPath->ItemIndex(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(W().TestPath), picked);
    EXPECT_EQ(W().cMsg->Lines(), QStringList{"Testpath: " + picked});
    EXPECT_EQ(W().cPath->Hint(), picked);
}

TEST_F(MainWindowTest, CancelledBrowserFallsBackToTheTempDirectory) {
    // Starting from index 1 shows that cancelling goes to index 0 and not back to the previous
    // choice.
    ClickItem(W().cPath, 1);
    FolderBrowserDriver driver([](QFileDialog& dialog) { dialog.reject(); });
    ClickItem(W().cPath, 2);

    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(W().cPath->ItemIndex(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(W().TestPath), TestDirectory());
    EXPECT_EQ(W().cMsg->Lines(), QStringList{"Testpath: " + TestDirectory()});
    EXPECT_EQ(W().cPath->Hint(), TestDirectory());
}

TEST_F(MainWindowTest, ClickOnTheSelectedItemDoesNothing) {
    W().AddMessage("a line of an earlier run");
    ClickItem(W().cPath, 0);
    // The line already in the list plus the one added above; a repeated choice would have cleared
    // them, as the next test shows.
    EXPECT_EQ(W().cMsg->Items.Count(), 2);
}

TEST_F(MainWindowTest, NewChoiceClearsTheLinesOfARun) {
    SetSizes(10, 64);
    ClickRun();
    // Makes sure there is something to clear, or the count of 1 below would prove nothing.
    ASSERT_GT(W().cMsg->Items.Count(), 1);
    ClickItem(W().cPath, 1);
    EXPECT_EQ(W().cMsg->Items.Count(), 1);
}

TEST_F(MainWindowTest, RunInAPickedFolderLeavesNoFileThere) {
    const QString picked = scratch_.filePath("picked");
    ASSERT_TRUE(QDir().mkdir(picked));
    FolderBrowserDriver driver([&](QFileDialog& dialog) {
        dialog.setDirectory(picked);
        FolderBrowserDriver::Accept(dialog);
    });
    ClickItem(W().cPath, 2);
    SetSizes(10, 64);
    QStringList during;
    // Set up before ClickRun, because the folder has to be listed while the run is still going.
    WhenDuringRun(GaugeOver(W().cReads),
                  [&] { during = QDir(picked).entryList({"VRN*"}, QDir::Files); });
    ClickRun();
    EXPECT_EQ(during.size(), 1) << "the test file was created in the picked folder";
    // Lists files of any name, not just VRN*, so nothing else may be left behind either.
    EXPECT_TRUE(QDir(picked).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(W().cMsg->Lines().last(), "Done!");
}
