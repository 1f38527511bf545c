// The Speed over time legend leaves no entry out, however many series the chart holds: the list
// beside the chart scrolls to each of them, and the saved picture draws every one.
#include "app/chart_legend.h"
#include "app/speed_chart.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMB = 1048576;

// A record of `runs` runs of three phases each: three series a run.
RunRecord RecordOfRuns(const std::string& device, const std::string& startedAt, int runs) {
    RunRecord record;
    record.startedAt = startedAt;
    record.storage.device = device;
    for (int i = 0; i < runs; ++i) {
        MeasuredRun run;
        for (const TimedPhase kind : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random}) {
            PhaseRecord phase;
            phase.phase = kind;
            phase.samples = {{1000, 10 * kMB}, {2000, (20 + static_cast<std::uint64_t>(i)) * kMB}};
            phase.bytes = phase.samples.back().bytes;
            phase.elapsedMs = 2000;
            run.phases.push_back(phase);
        }
        record.runs.push_back(run);
    }
    return record;
}

// Six runs of the last record and a saved one of a single run: nineteen series, more than the
// chart's own legend showed.
class NineteenSeries : public testing::Test {
protected:
    void SetUp() override {
        chart_.ShowRecord(RecordOfRuns("vda", "2026-12-17T14:05:09Z", 6));
        RunRecord saved = RecordOfRuns("sdb", "2026-11-02T08:00:00Z", 1);
        saved.runs[0].phases.resize(1);
        chart_.AddSavedRecord(saved);
        chart_.resize(720, 300);
        chart_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart_));
        ASSERT_EQ(chart_.Chart()->series().size(), 19);
        legend_ = chart_.findChild<QListWidget*>("cLegend");
        ASSERT_NE(legend_, nullptr);
    }

    TfmSpeedChart chart_{nullptr};
    QListWidget* legend_ = nullptr;
};

TEST_F(NineteenSeries, TheLegendListsEverySeriesAndScrollsToEach) {
    const QList<QAbstractSeries*> series = chart_.Chart()->series();
    ASSERT_EQ(legend_->count(), series.size());
    for (int i = 0; i < legend_->count(); ++i) {
        QListWidgetItem* entry = legend_->item(i);
        EXPECT_EQ(entry->text(), series[i]->name());
        EXPECT_FALSE(entry->icon().isNull()) << "entry " << i << " has no stroke";
        legend_->scrollToItem(entry);
        EXPECT_TRUE(legend_->viewport()->rect().contains(legend_->visualItemRect(entry)))
            << "entry " << i << " cannot be brought into view";
    }
    // At this height the entries do not all fit at once: the list scrolls rather than cutting.
    EXPECT_GT(legend_->verticalScrollBar()->maximum(), 0);
    EXPECT_LT(legend_->viewport()->height(), legend_->count() * legend_->sizeHintForRow(0));
}

TEST_F(NineteenSeries, ThePictureDrawsEveryEntry) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("speed.png");
    ASSERT_TRUE(chart_.SavePicture(path));
    const QImage picture(path, "PNG");
    ASSERT_FALSE(picture.isNull());
    const auto* view = chart_.findChild<QChartView*>("cSpeedChart");
    ASSERT_NE(view, nullptr);
    // The legend stands to the right of the chart, in columns no taller than the chart.
    ASSERT_GT(picture.width(), view->width());
    EXPECT_EQ(picture.height(), view->height());
    // Each entry's stroke is drawn in its series' own colour.
    const auto drawnInLegend = [&](QRgb colour) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = view->width(); x < picture.width(); ++x)
                if (picture.pixel(x, y) == colour) return true;
        return false;
    };
    for (QAbstractSeries* series : chart_.Chart()->series()) {
        const QRgb colour = qobject_cast<QLineSeries*>(series)->pen().color().rgb();
        EXPECT_TRUE(drawnInLegend(colour)) << series->name().toStdString();
    }
}

// However many entries there are, each is drawn: in more columns when one is not enough.
TEST(PictureWithLegend, DrawsEachOfNineteenEntriesInItsColour) {
    std::vector<LegendEntry> entries;
    for (int i = 0; i < 19; ++i)
        entries.push_back(
            {QStringLiteral("entry %1").arg(i), QPen(QColor::fromHsv(i * 18, 255, 200), 2.0)});
    QImage chart(400, 200, QImage::Format_RGB32);
    chart.fill(Qt::white);
    const QImage picture = PictureWithLegend(chart, entries, QFont());
    EXPECT_EQ(picture.height(), chart.height());
    ASSERT_GT(picture.width(), chart.width());
    for (const LegendEntry& entry : entries) {
        int pixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = chart.width(); x < picture.width(); ++x)
                if (picture.pixel(x, y) == entry.pen.color().rgb()) ++pixels;
        EXPECT_GT(pixels, 20) << entry.name.toStdString();
    }
}

} // namespace
