// The Drive profile and the main window each keep a Speed over time of their own: a saved run laid
// over one chart is not in the other, each follows its own window's records, and each keeps its
// saved runs across its window's next record.
#include "app/results_file.h"
#include "app/speed_chart.h"
#include "drive_profile_fixture.h"
#include "support/file_dialog_answer.h"

#include <QAction>
#include <QChart>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

QStringList SeriesNames(const TfmSpeedChart& chart) {
    QStringList names;
    for (QAbstractSeries* series : chart.Chart()->series())
        names << series->name();
    return names;
}

class DriveProfileChartTest : public DriveProfileTest {
protected:
    void SetUp() override {
        // The dialogs keep nothing in the user's real folders.
        ASSERT_TRUE(home_.isValid());
        realHome_ = qgetenv("HOME");
        realConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toLocal8Bit());
        DriveProfileTest::SetUp();
    }
    void TearDown() override {
        DriveProfileTest::TearDown();
        qputenv("HOME", realHome_);
        qputenv("XDG_CONFIG_HOME", realConfig_);
    }

    // "Add saved run…" in a chart, the file given in its dialog as a user gives it.
    void AddSavedRun(TfmSpeedChart& chart, const QString& path) {
        FileDialogAnswer answer("dlgAddRun", path);
        chart.findChild<QPushButton*>("cAddRun")->click();
        EXPECT_TRUE(answer.seen);
    }

    QTemporaryDir home_{"/var/tmp/varnel-home-XXXXXX"};
    QByteArray realHome_;
    QByteArray realConfig_;
};

TEST_F(DriveProfileChartTest, EachWindowKeepsItsOwnChartAndSavedRuns) {
    // The main window's run, in its chart.
    SetSizes(4, 64);
    ClickRun();
    ASSERT_NE(W().LastRecord(), nullptr);
    const RunRecord mainRun = *W().LastRecord();
    W().findChild<QAction*>("aSpeedChart")->trigger();
    auto* mainChart = W().findChild<TfmSpeedChart*>("fmSpeedChart");
    ASSERT_NE(mainChart, nullptr);
    ASSERT_EQ(SeriesNames(*mainChart).size(), 3);

    // A profile, in the profile's chart.
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kShortFigureSeconds);
    ClickStart(*profile);
    ASSERT_TRUE(WaitUntilIdle(*profile));
    QTest::mouseClick(Part<QPushButton>(*profile, "cSpeedChart"), Qt::LeftButton);
    TfmSpeedChart* profileChart = profile->SpeedChart();
    ASSERT_NE(profileChart, nullptr);
    ASSERT_NE(profileChart, mainChart);
    EXPECT_TRUE(profileChart->isVisible());
    EXPECT_EQ(profileChart->objectName(), "fmProfileSpeedChart");
    EXPECT_EQ(SeriesNames(*profileChart).size(), 8);
    // The profile's end did not take the main window's chart over.
    EXPECT_EQ(SeriesNames(*mainChart).size(), 3);

    // A saved run laid over the main window's chart is in that chart alone.
    const QString mainFile = home_.filePath("main-run.json");
    ASSERT_TRUE(SaveResultsFile(mainRun, mainFile, nullptr));
    AddSavedRun(*mainChart, mainFile);
    EXPECT_EQ(mainChart->SavedRecordCount(), 1u);
    EXPECT_EQ(SeriesNames(*mainChart).size(), 6);
    EXPECT_EQ(profileChart->SavedRecordCount(), 0u);
    EXPECT_EQ(SeriesNames(*profileChart).size(), 8);
    EXPECT_FALSE(profileChart->findChild<QPushButton*>("cRemoveRun")->isEnabled());

    // And one laid over the profile's chart is in that one alone.
    const QString profileFile = home_.filePath("profile.json");
    ASSERT_TRUE(SaveResultsFile(*profile->LastRecord(), profileFile, nullptr));
    AddSavedRun(*profileChart, profileFile);
    EXPECT_EQ(profileChart->SavedRecordCount(), 1u);
    EXPECT_EQ(SeriesNames(*profileChart).size(), 16);
    EXPECT_EQ(mainChart->SavedRecordCount(), 1u);
    EXPECT_EQ(SeriesNames(*mainChart).size(), 6);

    // The next profile replaces the profile chart's last record and keeps its saved run; the
    // main window's chart is as it was.
    ClickStart(*profile);
    ASSERT_TRUE(WaitUntilIdle(*profile));
    EXPECT_EQ(profileChart->SavedRecordCount(), 1u);
    EXPECT_EQ(SeriesNames(*profileChart).size(), 16);
    EXPECT_TRUE(profileChart->Chart()->title().contains(RecordLabel(*profile->LastRecord())));
    EXPECT_EQ(SeriesNames(*mainChart).size(), 6);
    EXPECT_TRUE(mainChart->Chart()->title().contains(RecordLabel(mainRun)));
}

} // namespace
