// The results' context menu on the real window: where it opens, which entries it holds and when
// they are enabled, and what Copy results puts on the clipboard.
#include "app/results_menu.h"
#include "app/speed_chart.h"
#include "app/speed_points.h"
#include "engine/record_text.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <optional>

namespace {

struct Entry {
    QString text;
    bool enabled = false;
};

const QStringList kResultEntries{"Copy results", "Save results…", "Speed over time…"};

// How the menu is asked for: the right mouse button, the menu key, Shift+F10.
enum class Gesture { RightButton, MenuKey, ShiftF10 };

class ResultsMenuTest : public MainWindowTest {
protected:
    // The widgets the menu opens on, by objectName, and how.
    struct Place {
        const char* name;
        Gesture gesture;
    };
    static std::vector<Place> Places() {
        return {{"cTestResultBox", Gesture::RightButton},
                {"Label2", Gesture::RightButton},
                {"Label4", Gesture::RightButton},
                {"Label6", Gesture::RightButton},
                {"cWrites", Gesture::RightButton},
                {"cReads", Gesture::RightButton},
                {"cRandom", Gesture::RightButton},
                {"cMsg", Gesture::RightButton},
                {"cMsg", Gesture::MenuKey},
                {"cMsg", Gesture::ShiftF10}};
    }

    // Opens the menu on the widget, reads its entries and closes it; empty when none opened.
    std::vector<Entry> MenuOn(const Place& place) {
        auto* target = W().findChild<QWidget*>(place.name);
        if (!target) return {};
        switch (place.gesture) {
        case Gesture::RightButton: {
            // A list takes its mouse events on its viewport.
            QWidget* receiver = target == W().cMsg ? W().cMsg->viewport() : target;
            const QPoint at = receiver->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
            QApplication::sendEvent(receiver, &event);
            break;
        }
        case Gesture::MenuKey: {
            const QPoint at = target->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &event);
            break;
        }
        case Gesture::ShiftF10:
            QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
            break;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::vector<Entry> entries;
        if (!menu) return entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) entries.push_back({action->text(), action->isEnabled()});
        menu->close();
        QApplication::processEvents();
        return entries;
    }

    // Every place opens the menu with the three entries, each enabled as given, and then Drive
    // profile..., enabled whenever no run goes on; a result field keeps its own Copy and Select
    // All before them.
    void ExpectMenus(bool enabled) {
        for (const Place& place : Places()) {
            SCOPED_TRACE(std::string(place.name) + " gesture " +
                         std::to_string(static_cast<int>(place.gesture)));
            const std::vector<Entry> entries = MenuOn(place);
            ASSERT_GE(entries.size(), 4u);
            EXPECT_EQ(entries.back().text, "Drive profile…");
            EXPECT_EQ(entries.back().enabled, !Running);
            const std::size_t first = entries.size() - 4;
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(entries[first + i].text, kResultEntries[i]);
                EXPECT_EQ(entries[first + i].enabled, enabled)
                    << entries[first + i].text.toStdString();
            }
            QStringList own;
            for (std::size_t i = 0; i < first; ++i)
                own << QString(entries[i].text).remove('&').section('\t', 0, 0);
            if (QString(place.name).startsWith("cW") || QString(place.name).startsWith("cR")) {
                EXPECT_TRUE(own.contains("Copy")) << own.join(", ").toStdString();
                EXPECT_TRUE(own.contains("Select All")) << own.join(", ").toStdString();
            } else {
                EXPECT_TRUE(own.isEmpty()) << own.join(", ").toStdString();
            }
        }
    }

    QAction* Action(const char* name) { return W().findChild<QAction*>(name); }

    // One series per phase of the record, with the phase's own points.
    static void ExpectChartShows(TfmSpeedChart& chart, const RunRecord& record) {
        const std::vector<PhaseRecord>& phases = record.runs.front().phases;
        const QList<QAbstractSeries*> series = chart.Chart()->series();
        ASSERT_EQ(series.size(), static_cast<qsizetype>(phases.size()));
        for (std::size_t i = 0; i < phases.size(); ++i) {
            auto* line = qobject_cast<QLineSeries*>(series[static_cast<qsizetype>(i)]);
            ASSERT_NE(line, nullptr);
            const std::vector<QPointF> expected = SpeedPoints(phases[i]);
            EXPECT_EQ(line->points(), QList<QPointF>(expected.begin(), expected.end()));
        }
    }
};

TEST_F(ResultsMenuTest, EntriesAreDisabledBeforeTheFirstRecord) {
    ASSERT_EQ(W().LastRecord(), nullptr);
    ExpectMenus(false);
}

TEST_F(ResultsMenuTest, EntriesAreDisabledDuringARunAndEnabledAfterIt) {
    SetSizes(4, 64);
    bool checked = false;
    WhenDuringRun(GaugeOver(W().cReads), [&] {
        ExpectMenus(false);
        checked = true;
    });
    ClickRun();
    ASSERT_TRUE(checked);
    ASSERT_NE(W().LastRecord(), nullptr);
    ExpectMenus(true);

    // A second run disables them again although a record exists.
    checked = false;
    WhenDuringRun(GaugeOver(W().cWrites), [&] {
        ExpectMenus(false);
        checked = true;
    });
    ClickRun();
    EXPECT_TRUE(checked);
    ExpectMenus(true);
}

TEST_F(ResultsMenuTest, CopyResultsPutsTheRecordsTextOnTheClipboard) {
    SetSizes(10, 64);
    ClickRun();
    ASSERT_NE(W().LastRecord(), nullptr);
    QGuiApplication::clipboard()->setText("before");
    Action("aCopyResults")->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdString(), RecordText(*W().LastRecord()));
    // The lines the window shows are in it, each after its label.
    EXPECT_TRUE(copied.contains("Sequential write: " + W().cWrites->Text()));
    EXPECT_TRUE(copied.contains("Sequential read: " + W().cReads->Text()));
    EXPECT_TRUE(copied.contains("Random access: " + W().cRandom->Text()));
    EXPECT_TRUE(copied.contains("Test size 10 MB, block size 64 KB, cache disabled"))
        << copied.toStdString();
}

TEST_F(ResultsMenuTest, SpeedChartShowsTheLastRunAndFollowsTheNextOne) {
    SetSizes(2, 64);
    ClickRun();
    Action("aSpeedChart")->trigger();
    auto* chart = W().findChild<TfmSpeedChart*>("fmSpeedChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->isWindow());
    EXPECT_FALSE(chart->isModal());
    ExpectChartShows(*chart, *W().LastRecord());

    // A second run: the chart stays usable during it and shows the new run after it.
    bool usable = false;
    WhenDuringRun(GaugeOver(W().cReads),
                  [&] { usable = chart->isVisible() && chart->isEnabled(); });
    ClickRun();
    EXPECT_TRUE(usable);
    ExpectChartShows(*chart, *W().LastRecord());
    // Reopened, it is the same window.
    Action("aSpeedChart")->trigger();
    EXPECT_EQ(W().findChildren<TfmSpeedChart*>().size(), 1);
}

// The chart stays usable during a run, but its file dialogs would be modal inside the run's event
// pump: the phase's clock would keep running and Abort could not be reached.
TEST_F(ResultsMenuTest, ChartsFileDialogsAreOffWhileARunGoesOn) {
    SetSizes(2, 64);
    ClickRun();
    Action("aSpeedChart")->trigger();
    auto* chart = W().findChild<TfmSpeedChart*>("fmSpeedChart");
    ASSERT_NE(chart, nullptr);
    auto* addRun = chart->findChild<QPushButton*>("cAddRun");
    auto* savePicture = chart->findChild<QPushButton*>("cSavePicture");
    ASSERT_NE(addRun, nullptr);
    ASSERT_NE(savePicture, nullptr);
    EXPECT_TRUE(addRun->isEnabled());
    EXPECT_TRUE(savePicture->isEnabled());

    std::optional<bool> addRunDuringRun;
    std::optional<bool> savePictureDuringRun;
    WhenDuringRun(GaugeOver(W().cWrites), [&] {
        addRunDuringRun = addRun->isEnabled();
        savePictureDuringRun = savePicture->isEnabled();
    });
    ClickRun();
    EXPECT_EQ(addRunDuringRun, std::optional<bool>(false));
    EXPECT_EQ(savePictureDuringRun, std::optional<bool>(false));
    // Idle again, they are back.
    EXPECT_TRUE(addRun->isEnabled());
    EXPECT_TRUE(savePicture->isEnabled());
}

// The menu filters the events of the window's parts and reads the window as it does. Hiding the
// window as its base class ends sends those parts events: the menu and its filters must be gone
// while the window is still a whole TfmMain.
TEST_F(ResultsMenuTest, GoesWhileTheWindowIsWhole) {
    auto* menu = W().findChild<TResultsMenu*>("cResultsMenu");
    ASSERT_NE(menu, nullptr);
    QObject* window = &W();
    bool windowWhole = false;
    QObject::connect(menu, &QObject::destroyed,
                     [&] { windowWhole = qobject_cast<TfmMain*>(window) != nullptr; });
    window_.reset();
    EXPECT_TRUE(windowWhole);
}

} // namespace
