// The speed-over-time window for records with known samples: its series, points, names, axes and
// the picture it saves.
#include "app/speed_chart.h"

#include <QChart>
#include <QDir>
#include <QImage>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr std::uint64_t kMB = 1048576;

PhaseRecord Phase(TimedPhase phase, std::vector<PhaseSample> samples,
                  std::optional<Verdict> verdict) {
    PhaseRecord record;
    record.phase = phase;
    record.samples = std::move(samples);
    record.bytes = record.samples.back().bytes;
    record.elapsedMs = record.samples.back().elapsedMs;
    record.verdict = verdict;
    return record;
}

// Write: 10 MB/s for a second, then 5 MB/s for two; read from the cache; random steady.
RunRecord KnownRecord(const std::string& device, const std::string& startedAt) {
    RunRecord record;
    record.startedAt = startedAt;
    record.storage.device = device;
    record.runs.push_back(
        {{Phase(TimedPhase::Write, {{1000, 10 * kMB}, {2000, 15 * kMB}, {3000, 20 * kMB}},
                Verdict::Disk),
          Phase(TimedPhase::Read, {{500, 100 * kMB}, {500, 100 * kMB}, {1000, 150 * kMB}},
                Verdict::Cache),
          Phase(TimedPhase::Random, {{2000, 4 * kMB}}, Verdict::Disk)}});
    return record;
}

std::vector<QLineSeries*> LineSeries(TfmSpeedChart& chart) {
    std::vector<QLineSeries*> lines;
    for (QAbstractSeries* series : chart.Chart()->series())
        lines.push_back(qobject_cast<QLineSeries*>(series));
    return lines;
}

TEST(SpeedPoints, RateOverEachIntervalAtItsEndSecond) {
    struct Case {
        std::vector<PhaseSample> samples;
        std::vector<QPointF> points;
    };
    const std::vector<Case> cases{
        {{{1000, 10 * kMB}, {2000, 15 * kMB}}, {{1.0, 10.0}, {2.0, 5.0}}},
        // A sample in the same millisecond as the previous one has no rate.
        {{{500, 100 * kMB}, {500, 100 * kMB}, {1000, 150 * kMB}}, {{0.5, 200.0}, {1.0, 100.0}}},
        // Totals 10 ms after the last sample: no spike, the last interval runs to them.
        {{{1000, 10 * kMB}, {1490, 14 * kMB}, {1500, 16 * kMB}}, {{1.0, 10.0}, {1.5, 12.0}}},
        // A phase shorter than the shortest interval is one point.
        {{{20, 1 * kMB}, {40, 2 * kMB}}, {{0.04, 50.0}}},
        {{{0, 0}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        PhaseRecord phase;
        phase.samples = c.samples;
        EXPECT_EQ(SpeedPoints(phase), c.points);
    }
}

TEST(SpeedChart, OneSeriesPerPhaseWithItsPointsAndVerdictMark) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->name(), "Sequential write");
    EXPECT_EQ(lines[1]->name(), "Sequential read (cache)");
    EXPECT_EQ(lines[2]->name(), "Random access");
    EXPECT_EQ(lines[0]->points(), (QList<QPointF>{{1.0, 10.0}, {2.0, 5.0}, {3.0, 5.0}}));
    EXPECT_EQ(lines[1]->points(), (QList<QPointF>{{0.5, 200.0}, {1.0, 100.0}}));
    EXPECT_EQ(lines[2]->points(), (QList<QPointF>{{2.0, 2.0}}));

    const QList<QAbstractAxis*> horizontal = chart.Chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> vertical = chart.Chart()->axes(Qt::Vertical);
    ASSERT_EQ(horizontal.size(), 1);
    ASSERT_EQ(vertical.size(), 1);
    EXPECT_EQ(horizontal[0]->titleText(), "Time (s)");
    EXPECT_EQ(vertical[0]->titleText(), "Speed (MB/s)");
    // Every point lies within the axes.
    auto* time = qobject_cast<QValueAxis*>(horizontal[0]);
    auto* speed = qobject_cast<QValueAxis*>(vertical[0]);
    EXPECT_GE(time->max(), 3.0);
    EXPECT_GE(speed->max(), 200.0);
    EXPECT_TRUE(chart.Chart()->legend()->isVisible());
    EXPECT_TRUE(chart.Chart()->title().startsWith("Speed over time: vda "));
}

TEST(SpeedChart, SavedRunsAreLaidOverTheLastAndNamedByDiskAndDate) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    chart.AddSavedRecord(KnownRecord("sdb", "2026-11-02T08:00:00Z"));
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[0]->name().startsWith("vda 2026-12-1")) << lines[0]->name().toStdString();
    EXPECT_TRUE(lines[0]->name().endsWith(": Sequential write"));
    EXPECT_TRUE(lines[4]->name().startsWith("sdb 2026-11-0")) << lines[4]->name().toStdString();
    EXPECT_TRUE(lines[4]->name().endsWith(": Sequential read (cache)"));

    // A new last run replaces the first three and keeps the saved ones.
    chart.ShowRecord(KnownRecord("nvme0n1", "2026-12-18T10:00:00Z"));
    const std::vector<QLineSeries*> after = LineSeries(chart);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_TRUE(after[0]->name().startsWith("nvme0n1 "));
    EXPECT_TRUE(after[3]->name().startsWith("sdb "));
}

TEST(SpeedChart, SavePictureWritesAPng) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    chart.show();
    const QString path = folder.filePath("speed.png");
    ASSERT_TRUE(chart.SavePicture(path));
    QImage picture(path, "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
    // Not a blank picture: curves, grid and labels are drawn in several colours.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
    EXPECT_FALSE(chart.SavePicture(folder.filePath("missing/speed.png")));
}

} // namespace
