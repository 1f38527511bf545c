// The drive profile window on the real main window: opened from the results menu, a small real
// profile on a folder of its own to its eight figures, a stop and a close in the middle of one,
// and the main window's run and the profile keeping out of each other's way.
#include "app/results_file.h"
#include "app/speed_chart.h"
#include "cli/sustained_disk.h"
#include "drive_profile_fixture.h"
#include "engine/decimal_text.h"
#include "engine/record_json.h"
#include "engine/record_text.h"
#include "platform/disk_api.h"
#include "support/file_dialog_answer.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <ostream>

namespace {

TEST_F(DriveProfileTest, MenuEntryOpensTheWindowOnTheTestFolder) {
    ASSERT_EQ(W().LastRecord(), nullptr) << "the entry needs no record";
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_TRUE(profile->isWindow());
    EXPECT_FALSE(profile->isModal());
    EXPECT_EQ(profile->windowTitle(), "Drive profile");
    EXPECT_EQ(Part<QLineEdit>(*profile, "cFolder")->text(), TestDirectory());
    EXPECT_EQ(Part<QDoubleSpinBox>(*profile, "cFigureSeconds")->value(), 5.0);
    EXPECT_EQ(Part<QPushButton>(*profile, "cStart")->text(), "Start");
    for (const char* name : {"cCopyResults", "cSaveResults", "cSpeedChart"})
        EXPECT_FALSE(Part<QPushButton>(*profile, name)->isEnabled()) << name;
    // Opened again, it is the same window.
    ASSERT_EQ(OpenProfile(), profile);
    EXPECT_EQ(W().findChildren<TfmDriveProfile*>().size(), 1);
}

TEST_F(DriveProfileTest, StartMeasuresTheEightFiguresAndLeavesNoFile) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kShortFigureSeconds);
    // The window's own loop runs on while the worker measures: the progress shows each figure.
    QStringList stepsSeen;
    auto* progress = Part<QProgressBar>(*profile, "cProgress");
    QObject::connect(progress, &QProgressBar::valueChanged, progress, [&] {
        const QString step = progress->format().section(" (", 0, 0);
        if (!stepsSeen.contains(step)) stepsSeen << step;
    });
    ClickStart(*profile);
    EXPECT_TRUE(profile->Profiling());
    EXPECT_EQ(Part<QPushButton>(*profile, "cStart")->text(), "Stop");
    ASSERT_TRUE(WaitUntilIdle(*profile));

    EXPECT_TRUE(TestFiles().isEmpty());
    const RunRecord* record = profile->LastRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, RecordKind::Profile);
    EXPECT_EQ(record->settings.sizeMB, kSmallProfileMB);
    EXPECT_EQ(record->settings.figureMs, 200u);
    ASSERT_EQ(record->figures.size(), 8u);
    EXPECT_EQ(Part<QLabel>(*profile, "cStatus")->text(), "Done!");
    EXPECT_EQ(Part<QPushButton>(*profile, "cStart")->text(), "Start");
    // Each figure in its cell: the row of its kind, the column of its direction.
    for (const ProfileFigureRecord& figure : record->figures) {
        const std::string name = ProfileFigureName(figure.figure, figure.transfer);
        SCOPED_TRACE(name);
        EXPECT_EQ(figure.result.end, PhaseEnd::Done);
        ASSERT_TRUE(figure.result.mbPerSecond.has_value());
        EXPECT_GT(*figure.result.mbPerSecond, 0.0);
        EXPECT_TRUE(stepsSeen.contains(QString::fromStdString(name)))
            << stepsSeen.join(", ").toStdString();
        const QString row = figure.figure.access == AccessPattern::Sequential
                                ? (figure.figure.depth.depth == 8 ? "Seq1MQ8" : "Seq1MQ1")
                                : (figure.figure.depth.depth == 32 ? "Rnd4KQ32" : "Rnd4KQ1");
        const QString column = figure.transfer == TransferKind::Read ? "Read" : "Write";
        auto* cell = profile->findChild<QFrame*>("c" + row + column);
        ASSERT_NE(cell, nullptr);
        const QList<QLabel*> labels = cell->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(),
                  QString::fromStdString(FixedDecimal(*figure.result.mbPerSecond, 1)) + " MB/s");
        EXPECT_TRUE(labels[1]->text().contains(
            QString::fromStdString(FixedDecimal(*figure.result.operationsPerSecond, 0)) + " IOPS"))
            << labels[1]->text().toStdString();
        // The p99.9 itself, or "-" with the count where too few operations ran for one.
        ASSERT_TRUE(figure.result.latency.has_value());
        const LatencySummary& latency = *figure.result.latency;
        const std::string p999 = latency.p999Us ? DurationText(*latency.p999Us)
                                                : "- (" + OperationsText(latency.count) + ")";
        EXPECT_TRUE(labels[1]->text().contains(QString::fromStdString("p99.9 " + p999)))
            << labels[1]->text().toStdString();
    }

    // Copy results: the same text block varnel-cli profile writes.
    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(Part<QPushButton>(*profile, "cCopyResults"), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdString(), RecordText(*record));
    EXPECT_TRUE(copied.contains("rnd 4K Q32T1 write")) << copied.toStdString();

    // Speed over time: the eight figures one after another.
    QTest::mouseClick(Part<QPushButton>(*profile, "cSpeedChart"), Qt::LeftButton);
    auto* chart = profile->findChild<TfmSpeedChart*>("fmProfileSpeedChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    const QList<QAbstractSeries*> series = chart->Chart()->series();
    ASSERT_EQ(series.size(), 8);
    double lastEnd = 0.0;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const ProfileFigureRecord& figure = record->figures[static_cast<std::size_t>(i)];
        EXPECT_EQ(series[i]->name(), ProfileSeriesName(figure));
        auto* line = qobject_cast<QLineSeries*>(series[i]);
        ASSERT_NE(line, nullptr);
        ASSERT_FALSE(line->points().isEmpty());
        EXPECT_GE(line->points().front().x(), lastEnd) << "figure " << i << " overlaps the last";
        lastEnd = line->points().back().x();
    }
}

TEST_F(DriveProfileTest, SaveResultsWritesTheProfilesRecordAsJson) {
    // The user's folders, empty: nothing the dialog keeps may land in the real ones.
    QTemporaryDir home("/var/tmp/varnel-home-XXXXXX");
    ASSERT_TRUE(home.isValid());
    const QByteArray realHome = qgetenv("HOME");
    const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", realHome);
        qputenv("XDG_CONFIG_HOME", realConfig);
    });

    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kShortFigureSeconds);
    ClickStart(*profile);
    ASSERT_TRUE(WaitUntilIdle(*profile));
    ASSERT_NE(profile->LastRecord(), nullptr);

    const QString path = home.path() + "/profile.json";
    FileDialogAnswer answer("dlgSaveProfile", path);
    QTest::mouseClick(Part<QPushButton>(*profile, "cSaveResults"), Qt::LeftButton);
    ASSERT_TRUE(answer.seen);
    EXPECT_TRUE(answer.offeredName.startsWith("varnel-profile-"))
        << answer.offeredName.toStdString();
    EXPECT_TRUE(answer.offeredName.endsWith(".json")) << answer.offeredName.toStdString();
    QString error;
    const std::optional<RunRecord> saved = LoadResultsFile(path, &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->kind, RecordKind::Profile);
    EXPECT_EQ(RecordToJson(*saved), RecordToJson(*profile->LastRecord()));
}

TEST_F(DriveProfileTest, StopMidProfileEndsItAndLeavesNoFile) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kLongFigureSeconds);
    ClickStart(*profile);
    ASSERT_TRUE(WaitForFirstFigure(*profile));
    ASSERT_EQ(TestFiles().size(), 1) << "the profile measures a file of its own";
    // The bar fills as the figure runs and says the time it has left.
    auto* progress = Part<QProgressBar>(*profile, "cProgress");
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, kGenerousMs));
    EXPECT_LT(progress->value(), progress->maximum());
    EXPECT_TRUE(progress->format().contains(QRegularExpression(R"(\(1 of 8\), \d+\.\d s left$)")))
        << progress->format().toStdString();

    ClickStart(*profile); // now Stop
    ASSERT_TRUE(WaitUntilIdle(*profile));
    EXPECT_TRUE(TestFiles().isEmpty()) << TestFiles().join(", ").toStdString();
    EXPECT_EQ(Part<QLabel>(*profile, "cStatus")->text(), "Profile stopped.");
    EXPECT_EQ(Part<QPushButton>(*profile, "cStart")->text(), "Start");
    const RunRecord* record = profile->LastRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->figures.size(), 1u) << "no figure starts after a stop";
    EXPECT_EQ(record->figures.front().result.end, PhaseEnd::Aborted);
    EXPECT_LT(record->figures.front().result.elapsedMs, kLongFigureSeconds * 1000);
    // The figure cut short says so in its cell, where a failed one says "failed".
    EXPECT_EQ(Part<QFrame>(*profile, "cSeq1MQ8Read")->accessibleDescription(), "stopped");
    for (QWidget* control : SharedControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

// Closing either window ends a profile at once, without the window waiting for its worker: the
// test file is gone as soon as the worker has stopped.
enum class Closed { ProfileWindow, MainWindow };
const char* NameOf(Closed closed) {
    return closed == Closed::ProfileWindow ? "ProfileWindow" : "MainWindow";
}
// ctest names carry the printed parameter: its name keeps them readable.
void PrintTo(Closed closed, std::ostream* out) {
    *out << NameOf(closed);
}

class DriveProfileCloseTest : public DriveProfileTest,
                              public testing::WithParamInterface<Closed> {};

TEST_P(DriveProfileCloseTest, ClosingEndsTheProfileAndLeavesNoFile) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kLongFigureSeconds);
    ClickStart(*profile);
    ASSERT_TRUE(WaitForFirstFigure(*profile));
    ASSERT_EQ(TestFiles().size(), 1);

    if (GetParam() == Closed::ProfileWindow)
        profile->close();
    else
        W().close();
    EXPECT_FALSE(profile->isVisible());
    ASSERT_TRUE(WaitUntilIdle(*profile));
    EXPECT_TRUE(TestFiles().isEmpty()) << TestFiles().join(", ").toStdString();
    ASSERT_NE(profile->LastRecord(), nullptr);
    EXPECT_EQ(profile->LastRecord()->figures.back().result.end, PhaseEnd::Aborted);
}

INSTANTIATE_TEST_SUITE_P(Windows, DriveProfileCloseTest,
                         testing::Values(Closed::ProfileWindow, Closed::MainWindow),
                         [](const testing::TestParamInfo<Closed>& info) {
                             return std::string(NameOf(info.param));
                         });

// A device that holds its writes (a blkio throttle of 2 MB/s on the disk under the test folder,
// for this test's threads alone): closing the window asks the worker to stop and returns while
// the worker still waits for the writes the device holds, so the file is still there when close
// returns; it is gone once the worker reports its end.
TEST_F(DriveProfileTest, ClosingDoesNotWaitForADeviceThatHoldsItsWrites) {
    const std::string disk = sustained_disk::DiskNumbersUnder(TestDirectory().toStdString());
    if (disk.empty()) GTEST_SKIP() << "the test folder is on no block device";
    sustained_disk::WriteThrottle throttle(sustained_disk::WriteThrottle::Numbers{disk},
                                           2 * 1048576);
    if (!throttle.Active()) GTEST_SKIP() << "no blkio throttle for " << disk << " here";
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kLongFigureSeconds);
    ClickStart(*profile);
    // The fill has written something, so the device holds the writes that follow.
    auto* progress = Part<QProgressBar>(*profile, "cProgress");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return progress->format().startsWith("Writing") && progress->value() > 0; },
        kGenerousMs))
        << progress->format().toStdString();

    profile->close();
    EXPECT_FALSE(profile->isVisible());
    EXPECT_EQ(TestFiles().size(), 1) << "close returned before the worker had ended";

    ASSERT_TRUE(WaitUntilIdle(*profile));
    EXPECT_TRUE(TestFiles().isEmpty()) << TestFiles().join(", ").toStdString();
    ASSERT_NE(profile->LastRecord(), nullptr);
    EXPECT_TRUE(profile->LastRecord()->figures.empty()) << "no figure after a stop in the fill";
    // A fill cut short by the stop is a stop, not a write that failed.
    EXPECT_EQ(Part<QLabel>(*profile, "cStatus")->text(), "Profile stopped.");
}

TEST_F(DriveProfileTest, TheProfileLocksRunAndTheControlsItShares) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    SetProfile(*profile, kSmallProfileMB, kLongFigureSeconds);
    ClickStart(*profile);
    ASSERT_TRUE(WaitForFirstFigure(*profile));
    for (QWidget* control : SharedControls())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Run, asked for all the same, starts nothing.
    const QString caption = W().cOk->Caption();
    W().cOkClick(nullptr);
    EXPECT_FALSE(Running);
    EXPECT_EQ(W().LastRecord(), nullptr);
    EXPECT_EQ(W().cOk->Caption(), caption);
    EXPECT_FALSE(W().cOk->isEnabled());

    ClickStart(*profile);
    ASSERT_TRUE(WaitUntilIdle(*profile));
    for (QWidget* control : SharedControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(DriveProfileTest, TheMainWindowsRunLocksStartAndTheMenuEntry) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    auto* start = Part<QPushButton>(*profile, "cStart");
    ASSERT_TRUE(start->isEnabled());
    SetSizes(16, 64);
    bool checked = false;
    WhenDuringRun(GaugeOver(W().cReads), [&] {
        checked = true;
        EXPECT_FALSE(start->isEnabled());
        QAction* entry = MenuEntry("Drive profile…");
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->isEnabled());
        // Asked for all the same, the profile does not start.
        profile->StartClick();
        EXPECT_FALSE(profile->Profiling());
    });
    ClickRun();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(profile->LastRecord(), nullptr);
}

TEST_F(DriveProfileTest, TheWindowFollowsTheMainWindowsTestFolder) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    auto* folder = Part<QLineEdit>(*profile, "cFolder");
    ASSERT_EQ(folder->text(), TestDirectory());
    // The program's own directory, one of the main window's choices.
    W().cPath->SetItemIndex(1);
    EXPECT_EQ(folder->text(), QString::fromLocal8Bit(W().TestPath));
    EXPECT_NE(folder->text(), TestDirectory());
}

TEST_F(DriveProfileTest, EveryControlHasANameAndAHintAndTabReadsInOrder) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    const QStringList order{"cFolder",       "cProfileSize",   "cFigureSeconds", "cStart",
                            "cSeq1MQ8Read",  "cSeq1MQ8Write",  "cSeq1MQ1Read",   "cSeq1MQ1Write",
                            "cRnd4KQ32Read", "cRnd4KQ32Write", "cRnd4KQ1Read",   "cRnd4KQ1Write",
                            "cCopyResults",  "cSaveResults",   "cSpeedChart"};
    QWidget* widget = Part<QWidget>(*profile, "cFolder");
    for (const QString& name : order) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), name);
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name.toStdString();
        widget = widget->nextInFocusChain();
        // A spin box's own line edit stands for it.
        while (widget && (widget->focusPolicy() == Qt::NoFocus ||
                          qobject_cast<QAbstractSpinBox*>(widget->parentWidget())))
            widget = widget->nextInFocusChain();
    }
    for (const QString& name : order + QStringList{"cProgress"})
        EXPECT_FALSE(Part<QWidget>(*profile, name.toLatin1().constData())->toolTip().isEmpty())
            << name.toStdString();
}

} // namespace
