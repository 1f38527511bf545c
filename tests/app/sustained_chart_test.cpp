// A saved sustained record in the Speed over time window: drawn against the GB written, its
// plateaus across their stretches and its fall marked where it happened; the picture saved.
#include "app/results_file.h"
#include "app/speed_chart.h"
#include "app/sustained_chart.h"
#include "engine/curve_reading.h"

#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

// Builds a made-up sustained write and checks what the speed chart makes of it: the horizontal
// axis, the order and names of its line series, the scatter mark and the saved PNG.
// SustainedRecord produces the samples and has ReadCurve read them, and the tests take their
// expected plateaus and falls from that reading instead of repeating its figures. SeriesOf then
// picks the chart's series of one kind for the checks. The last test sends the record through
// SaveResultsFile and LoadResultsFile before it is charted.
constexpr std::uint64_t kMB = 1048576;
constexpr double kMBPerGB = 1024.0;

// 2 GB at 320 MB/s, then 1 GB at 80 MB/s, a sample every 100 ms; read as a run reads it.
RunRecord SustainedRecord(const std::string& device) {
    RunRecord record;
    record.kind = RecordKind::Sustained;
    record.startedAt = "2026-12-17T14:05:09Z";
    record.storage.device = device;
    PhaseRecord write;
    std::uint64_t bytes = 0;
    std::uint32_t ms = 0;
    // 64 steps of 32 MB reach 2048 MB at 6400 ms, then 128 steps of 8 MB end at exactly 3072 MB
    // and 19200 ms. Both step sizes divide their stretch evenly; with one that did not, the total
    // would overshoot and the end point of 3.0 GB expected below would no longer hold.
    while (bytes < 3072 * kMB) {
        ms += 100;
        bytes += bytes < 2048 * kMB ? 32 * kMB : 8 * kMB;
        write.samples.push_back({ms, bytes});
    }
    write.bytes = bytes;
    write.elapsedMs = ms;
    record.runs = {MeasuredRun{{write}}};
    SustainedFacts facts;
    // Read from the very samples stored in the phase, so the facts and the curve describe the same
    // write.
    facts.reading = ReadCurve(write.samples);
    facts.sentence = CurveSentence(facts.reading, std::nullopt);
    record.sustained = facts;
    return record;
}

// Keeps the order in which the chart lists its series, which the indexes in the tests depend on.
// The cast alone would also accept a derived class, such as a QSplineSeries when QLineSeries is
// asked for, so type() must match as well. The chart still owns the series returned.
template <typename Series> std::vector<Series*> SeriesOf(TfmSpeedChart& chart) {
    std::vector<Series*> found;
    for (QAbstractSeries* series : chart.Chart()->series())
        if (auto* typed = qobject_cast<Series*>(series); typed && typed->type() == Series().type())
            found.push_back(typed);
    return found;
}

TEST(SustainedChart, DrawsTheCurveAgainstTheGBWrittenWithItsPlateausAndFall) {
    const RunRecord record = SustainedRecord("nvme0n1");
    // The checks below use falls[0] and take the last line series for that same fall, so there
    // must be exactly one.
    ASSERT_EQ(record.sustained->reading.falls.size(), 1u);
    TfmSpeedChart chart(nullptr);
    chart.AddSavedRecord(record);

    const auto axes = chart.Chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0]->titleText(), "Written (GB)");

    const std::vector<QLineSeries*> lines = SeriesOf<QLineSeries>(chart);
    const CurveReading& reading = record.sustained->reading;
    // The indexes below need this count: lines[0] is the curve, lines[1 + i] is plateau i and the
    // last line is the fall.
    ASSERT_EQ(lines.size(), 1 + reading.plateaus.size() + reading.falls.size());
    EXPECT_EQ(lines[0]->name(), "Sustained write");
    // The curve runs to the bytes written, at 320 and then 80 MB/s.
    const QList<QPointF> points = lines[0]->points();
    ASSERT_FALSE(points.isEmpty());
    EXPECT_NEAR(points.back().x(), 3072 / kMBPerGB, 1e-9);
    EXPECT_NEAR(points.front().y(), 320, 1);
    EXPECT_NEAR(points.back().y(), 80, 1);
    // Bytes written grow with each sample, so x must rise strictly; two points at the same x would
    // fail too.
    for (qsizetype i = 1; i < points.size(); ++i)
        EXPECT_LT(points[i - 1].x(), points[i].x());

    for (std::size_t i = 0; i < reading.plateaus.size(); ++i) {
        const QLineSeries* plateau = lines[1 + i];
        EXPECT_EQ(plateau->name(), PlateauName(reading.plateaus[i]));
        ASSERT_EQ(plateau->count(), 2);
        EXPECT_DOUBLE_EQ(plateau->at(0).y(), reading.plateaus[i].mbPerSecond);
        EXPECT_DOUBLE_EQ(plateau->at(1).x(), reading.plateaus[i].endBytes / kMB / kMBPerGB);
    }
    const QLineSeries* fall = lines.back();
    EXPECT_EQ(fall->name(), FallName(reading.falls[0]));
    // 2048 MB is x = 2.0. The tolerance of 0.05 GB is about 51 MB, a little more than one 32 MB
    // sample.
    EXPECT_NEAR(fall->at(0).x(), 2048 / kMBPerGB, 0.05);
    // Comparing with FallName alone would let a changed wording pass, so the text is spelled out
    // here.
    EXPECT_EQ(fall->name(), "Fall to 80.0 MB/s after " +
                                QString::fromStdString(CurveAmountText(reading.falls[0].atBytes)));
    const std::vector<QScatterSeries*> marks = SeriesOf<QScatterSeries>(chart);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->at(0), fall->at(1));
}

// A three-phase run does not share the GB axis: with a sustained record first it is left out.
TEST(SustainedChart, RunsOfTheOtherKindAreLeftOut) {
    TfmSpeedChart chart(nullptr);
    chart.AddSavedRecord(SustainedRecord("nvme0n1"));
    // The kind keeps its default, and the record is added second, when the sustained one has
    // already been charted.
    RunRecord run;
    PhaseRecord write;
    write.samples = {{1000, 10 * kMB}};
    run.runs = {MeasuredRun{{write}}};
    chart.AddSavedRecord(run);
    for (QAbstractSeries* series : chart.Chart()->series())
        EXPECT_FALSE(series->name().contains("Sequential")) << series->name().toStdString();
}

TEST(SustainedChart, SavesThePicture) {
    QTemporaryDir folder;
    TfmSpeedChart chart(nullptr);
    chart.AddSavedRecord(SustainedRecord("nvme0n1"));
    chart.show();
    const QString path = folder.filePath("sustained.png");
    ASSERT_TRUE(chart.SavePicture(path));
    const QImage picture(path, "PNG");
    ASSERT_FALSE(picture.isNull());
    // The fall's red mark is drawn.
    bool red = false;
    // Only pure red counts, not a blended edge pixel, so the mark must cover at least one pixel
    // fully. The search stops at the first hit.
    for (int y = 0; y < picture.height() && !red; ++y)
        for (int x = 0; x < picture.width() && !red; ++x)
            red = picture.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red);
}

// As the window's Add saved run takes it: saved to a file, read back by the one loader, charted
// against the GB written with its plateaus and its fall.
TEST(SustainedChart, ASavedRecordReadBackIsChartedWithItsMarks) {
    RunRecord record = SustainedRecord("sda");
    record.endedAt = "2026-12-17T14:06:09Z";
    record.settings.sizeMB = 3072;
    record.settings.blockKB = 1024;
    // The figures agree with each other: 3072 MB planned and 2048 MB in reserve fit into 6144 MB
    // free, with 1024 MB over.
    record.sustained->plannedBytes = 3072 * kMB;
    record.sustained->reserveBytes = 2048 * kMB;
    record.sustained->freeBytesBefore = 6144 * kMB;
    QTemporaryDir folder;
    const QString path = folder.filePath("sustained.json");
    QString error;
    ASSERT_TRUE(SaveResultsFile(record, path, &error)) << error.toStdString();
    const std::optional<RunRecord> read = LoadResultsFile(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->kind, RecordKind::Sustained);

    TfmSpeedChart chart(nullptr);
    chart.AddSavedRecord(*read);
    const auto axes = chart.Chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0]->titleText(), "Written (GB)");
    // Taken from the loaded record, so the names expected below are those of what came back from
    // the file.
    const CurveReading& reading = read->sustained->reading;
    ASSERT_EQ(reading.falls.size(), 1u);
    QStringList names;
    for (QAbstractSeries* series : chart.Chart()->series())
        names << series->name();
    EXPECT_TRUE(names.contains(FallName(reading.falls[0]))) << names.join(", ").toStdString();
    for (const CurvePlateau& plateau : reading.plateaus)
        EXPECT_TRUE(names.contains(PlateauName(plateau))) << names.join(", ").toStdString();
}

} // namespace
