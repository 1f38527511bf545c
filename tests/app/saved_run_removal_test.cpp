// A saved run laid over the Speed over time chart is taken off again by the user: Remove saved
// run opens a menu that names each saved run as its curves are named, and the one picked goes
// with its curves and legend entries while the others stay.
#include "app/speed_chart.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMB = 1048576;

RunRecord ThreePhaseRecord(const std::string& device, const std::string& startedAt) {
    RunRecord record;
    record.startedAt = startedAt;
    record.storage.device = device;
    MeasuredRun run;
    for (const TimedPhase kind : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random}) {
        PhaseRecord phase;
        phase.phase = kind;
        phase.samples = {{1000, 10 * kMB}, {2000, 20 * kMB}};
        phase.bytes = 20 * kMB;
        phase.elapsedMs = 2000;
        run.phases.push_back(phase);
    }
    record.runs.push_back(run);
    return record;
}

QStringList SeriesNames(TfmSpeedChart& chart) {
    QStringList names;
    for (QAbstractSeries* series : chart.Chart()->series())
        names << series->name();
    return names;
}

QStringList LegendNames(TfmSpeedChart& chart) {
    QStringList names;
    auto* legend = chart.findChild<QListWidget*>("cLegend");
    for (int i = 0; legend && i < legend->count(); ++i)
        names << legend->item(i)->text();
    return names;
}

// Clicks Remove saved run as a user does and, in the menu it opens, clicks the entry that reads
// `pick`; returns the entries the menu offered.
QStringList RemoveThroughTheMenu(TfmSpeedChart& chart, const QString& pick) {
    auto* button = chart.findChild<QPushButton*>("cRemoveRun");
    if (!button || !button->isEnabled()) return {};
    QStringList offered;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        picker.stop();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == pick) chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    picker.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    // The menu may still be open when the click returns: it has been answered once it is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }));
    return offered;
}

TEST(SavedRunRemoval, TheRunPickedGoesAndTheOthersStay) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(ThreePhaseRecord("vda", "2026-12-17T14:05:09Z"));
    chart.show();
    auto* button = chart.findChild<QPushButton*>("cRemoveRun");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "nothing saved to remove";

    const RunRecord sdb = ThreePhaseRecord("sdb", "2026-11-02T08:00:00Z");
    const RunRecord nvme = ThreePhaseRecord("nvme0n1", "2026-10-01T09:30:00Z");
    chart.AddSavedRecord(sdb);
    chart.AddSavedRecord(nvme);
    ASSERT_EQ(SeriesNames(chart).size(), 9);
    ASSERT_TRUE(button->isEnabled());
    const RunRecord shown = ThreePhaseRecord("vda", "2026-12-17T14:05:09Z");
    const std::vector<QString> labels = RunLabels({&shown, &sdb, &nvme});

    // The menu names each saved run as its curves are named, and not the run shown.
    const QStringList offered = RemoveThroughTheMenu(chart, labels[1]);
    EXPECT_EQ(offered, (QStringList{labels[1], labels[2]}));
    EXPECT_EQ(chart.SavedRecordCount(), 1u);
    const QStringList after = SeriesNames(chart);
    ASSERT_EQ(after.size(), 6);
    EXPECT_TRUE(after.filter(labels[1]).isEmpty()) << after.join(", ").toStdString();
    EXPECT_EQ(after.filter(labels[2] + ": ").size(), 3) << after.join(", ").toStdString();
    EXPECT_EQ(LegendNames(chart), after);

    // The last saved run goes the same way; the run shown stays, and there is nothing to remove.
    EXPECT_EQ(RemoveThroughTheMenu(chart, labels[2]), QStringList{labels[2]});
    EXPECT_EQ(chart.SavedRecordCount(), 0u);
    EXPECT_EQ(SeriesNames(chart),
              (QStringList{"Sequential write", "Sequential read", "Random access"}));
    EXPECT_EQ(LegendNames(chart), SeriesNames(chart));
    EXPECT_FALSE(button->isEnabled());
}

// Without a run shown (a chart of saved runs alone) the entries still name their runs, and a new
// last run leaves the saved ones in place.
TEST(SavedRunRemoval, EntriesFollowTheRunsAsTheyChange) {
    TfmSpeedChart chart(nullptr);
    chart.show();
    const RunRecord sdb = ThreePhaseRecord("sdb", "2026-11-02T08:00:00Z");
    chart.AddSavedRecord(sdb);
    EXPECT_EQ(RemoveThroughTheMenu(chart, {}), QStringList{RunLabels({&sdb}).front()});
    EXPECT_EQ(chart.SavedRecordCount(), 1u) << "a menu closed unanswered removes nothing";

    const RunRecord shown = ThreePhaseRecord("vda", "2026-12-17T14:05:09Z");
    chart.ShowRecord(shown);
    const std::vector<QString> labels = RunLabels({&shown, &sdb});
    EXPECT_EQ(RemoveThroughTheMenu(chart, labels[1]), QStringList{labels[1]});
    EXPECT_EQ(chart.SavedRecordCount(), 0u);
    EXPECT_EQ(SeriesNames(chart).size(), 3);
}

} // namespace
