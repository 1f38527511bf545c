// The speed-over-time window for records with known samples: its series, points, names, axes and
// the picture it saves.
#include "app/speed_chart.h"
#include "app/speed_points.h"
#include "engine/profile_figures.h"

#include "support/modal_box_watcher.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace {

// Feeds hand-made run records to the speed chart window and to the functions behind it, and
// compares what comes out with values worked out by hand. Samples are running totals of
// milliseconds and bytes, from which SpeedPoints gets rates, RunLabels gets run names and
// AxisLabelFormat gets the decimals of the ticks. In the window, ShowRecord sets the last run and
// AddSavedRecord puts saved runs behind it. Tests then read the curves back in drawing order, so
// an index into that list stands for a certain run and phase. Other widgets are looked up by
// object name.
constexpr std::uint64_t kMB = 1048576;

// The phase's totals are taken from its last sample, so the samples must not be empty: back() on
// an empty vector is undefined.
PhaseRecord Phase(TimedPhase phase, std::vector<PhaseSample> samples,
                  std::optional<Verdict> verdict) {
    PhaseRecord record;
    record.phase = phase;
    record.samples = std::move(samples);
    // Read from record.samples and not from the parameter, which has been moved from by now.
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
    // Random has one sample, 4 MB after 2000 ms, which makes a single point of 2 MB/s at second 2.
    // Read repeats its 500 ms sample, so each chart built from this record also meets an interval
    // of zero length.
    record.runs.push_back(
        {{Phase(TimedPhase::Write, {{1000, 10 * kMB}, {2000, 15 * kMB}, {3000, 20 * kMB}},
                Verdict::Disk),
          Phase(TimedPhase::Read, {{500, 100 * kMB}, {500, 100 * kMB}, {1000, 150 * kMB}},
                Verdict::Cache),
          Phase(TimedPhase::Random, {{2000, 4 * kMB}}, Verdict::Disk)}});
    return record;
}

// The pointers are a snapshot of what the chart holds at this moment, so call this again after a
// record is shown or added. A series of another type comes back as nullptr from the cast.
std::vector<QLineSeries*> LineSeries(TfmSpeedChart& chart) {
    std::vector<QLineSeries*> lines;
    for (QAbstractSeries* series : chart.Chart()->series())
        lines.push_back(qobject_cast<QLineSeries*>(series));
    return lines;
}

// A rate is the bytes gained since the previous point divided by the time between them, with the
// first interval starting at zero. In the first case 15 - 10 = 5 MB in the second from 1000 to
// 2000 ms gives the point (2.0, 5.0).
TEST(SpeedPoints, RateOverEachIntervalAtItsEndSecond) {
    struct Case {
        std::vector<PhaseSample> samples;
        std::vector<QPointF> points;
    };
    // In the third case the point at 1490 ms gives way to the one at 1500: 16 - 10 = 6 MB in 0.5 s
    // is 12 MB/s. In the fourth, 2 MB in 0.04 s is 50 MB/s. A lone sample at 0 ms has no time to
    // divide by and gives no point, as does an empty list.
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
        // The samples are set directly because Phase() needs at least one, and the last case has
        // none.
        PhaseRecord phase;
        phase.samples = c.samples;
        EXPECT_EQ(SpeedPoints(phase), c.points);
    }
}

// The verdict shows in the name: Cache adds "(cache)" to the phase's title, while Disk adds
// nothing.
TEST(SpeedChart, OneSeriesPerPhaseWithItsPointsAndVerdictMark) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    // An ASSERT, because the lines below index the list and would read past its end if a series
    // were absent.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->name(), "Sequential write");
    EXPECT_EQ(lines[1]->name(), "Sequential read (cache)");
    EXPECT_EQ(lines[2]->name(), "Random access");
    EXPECT_EQ(lines[0]->points(), (QList<QPointF>{{1.0, 10.0}, {2.0, 5.0}, {3.0, 5.0}}));
    // Three samples but two points: the second one at 500 ms adds no time. 100 MB in 0.5 s is 200
    // MB/s, then 50 MB in 0.5 s is 100.
    EXPECT_EQ(lines[1]->points(), (QList<QPointF>{{0.5, 200.0}, {1.0, 100.0}}));
    EXPECT_EQ(lines[2]->points(), (QList<QPointF>{{2.0, 2.0}}));

    const QList<QAbstractAxis*> horizontal = chart.Chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> vertical = chart.Chart()->axes(Qt::Vertical);
    // One axis each way means that all phases are drawn to the same scale and can be compared.
    ASSERT_EQ(horizontal.size(), 1);
    ASSERT_EQ(vertical.size(), 1);
    EXPECT_EQ(horizontal[0]->titleText(), "Time (s)");
    EXPECT_EQ(vertical[0]->titleText(), "Speed (MB/s)");
    // Every point lies within the axes.
    auto* time = qobject_cast<QValueAxis*>(horizontal[0]);
    auto* speed = qobject_cast<QValueAxis*>(vertical[0]);
    // Write runs longest, to second 3, and the first read interval is fastest at 200 MB/s. These
    // are lower bounds, so the axes are free to end on a rounder number.
    EXPECT_GE(time->max(), 3.0);
    EXPECT_GE(speed->max(), 200.0);
    // The legend beside the chart names each series.
    auto* legend = chart.findChild<QListWidget*>("cLegend");
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->count(), 3);
    // Entries are matched by index, so the legend must keep the order of the series.
    for (int i = 0; i < legend->count(); ++i)
        EXPECT_EQ(legend->item(i)->text(), lines[static_cast<std::size_t>(i)]->name());
    EXPECT_TRUE(chart.Chart()->title().startsWith("Speed over time: vda "));
}

// A profile's figures follow one another on the seconds axis: each curve starts where the figure
// before it ended, as they ran.
TEST(SpeedChart, EachProfileFigureFollowsTheOneBeforeIt) {
    // A profile keeps its phases in figures and leaves runs empty, so this test takes another path
    // through the chart than KnownRecord does.
    RunRecord record;
    record.kind = RecordKind::Profile;
    record.startedAt = "2026-12-17T14:05:09Z";
    record.storage.device = "vda";
    const std::uint32_t figureMs[] = {1000, 2000, 500};
    // Each figure counts its own time from zero and has a sample halfway and one at its end. Laid
    // end to end, the 1000, 2000 and 500 ms figures should have points at 0.5 and 1, at 2 and 3,
    // and at 3.25 and 3.5 seconds.
    for (std::size_t i = 0; i < std::size(figureMs); ++i) {
        const std::uint32_t ms = figureMs[i];
        PhaseRecord result =
            Phase(TimedPhase::Read, {{ms / 2, 10 * kMB}, {ms, 20 * kMB}}, Verdict::Disk);
        record.figures.push_back({kProfileFigures[i], TransferKind::Read, result});
    }
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(record);
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    ASSERT_EQ(lines.size(), std::size(figureMs));
    // Sum of the lengths of the figures already checked, in seconds: 0, then 1, then 3.
    double start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QList<QPointF> points = lines[i]->points();
        ASSERT_EQ(points.size(), 2) << i;
        // Its points at its own samples' seconds, counted from the end of the one before.
        EXPECT_DOUBLE_EQ(points[0].x(), start + figureMs[i] / 2000.0) << i;
        // Dividing milliseconds by 1000 gives the figure's end in seconds; dividing by 2000 above
        // gives its middle.
        EXPECT_DOUBLE_EQ(points[1].x(), start + figureMs[i] / 1000.0) << i;
        start += figureMs[i] / 1000.0;
    }
}

// Names are compared only up to the tens of the day, because the date is shown in local time.
// 14:05 UTC on the 17th is already the 18th far enough east, and 08:00 UTC on 2 November is still
// the 1st far enough west.
TEST(SpeedChart, SavedRunsAreLaidOverTheLastAndNamedByDiskAndDate) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    chart.AddSavedRecord(KnownRecord("sdb", "2026-11-02T08:00:00Z"));
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[0]->name().startsWith("vda 2026-12-1")) << lines[0]->name().toStdString();
    EXPECT_TRUE(lines[0]->name().endsWith(": Sequential write"));
    // Three phases a run, so index 4 is the second phase of the saved run, its read.
    EXPECT_TRUE(lines[4]->name().startsWith("sdb 2026-11-0")) << lines[4]->name().toStdString();
    EXPECT_TRUE(lines[4]->name().endsWith(": Sequential read (cache)"));

    // A new last run replaces the first three and keeps the saved ones.
    chart.ShowRecord(KnownRecord("nvme0n1", "2026-12-18T10:00:00Z"));
    // The list is read anew, since ShowRecord has replaced series that the earlier pointers stood
    // for.
    const std::vector<QLineSeries*> after = LineSeries(chart);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_TRUE(after[0]->name().startsWith("nvme0n1 "));
    EXPECT_TRUE(after[3]->name().startsWith("sdb "));
}

TEST(SpeedChart, SavePictureWritesAPng) {
    QTemporaryDir folder;
    // Without a valid folder the path below would lead nowhere, and the failure would look like
    // the chart's.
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
    // Every third pixel of every third row is enough to count colours and takes a ninth of the
    // work.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
    // The folder "missing" is never created, so the file cannot be opened and the failure has to
    // come back as false.
    EXPECT_FALSE(chart.SavePicture(folder.filePath("missing/speed.png")));
}

// "Add saved run…" reads through the same loader as varnel-cli compare: a hostile or broken file
// is refused with its reason in plain words in a box, and the chart keeps what it had.
struct RefusedRun {
    // Used for the file's name and for the test's name as well, so it must suit both: letters,
    // digits and underscores only.
    const char* name;
    QByteArray contents;
    const char* reason; // after the file's path
};

// GoogleTest finds this by argument type and prints the case's name in its messages; without it
// the struct would be shown as raw bytes.
void PrintTo(const RefusedRun& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state; it only ties the parameter type to the test, and each case gets a fresh object.
class AddSavedRunRefusal : public testing::TestWithParam<RefusedRun> {};

// Goes the user's way: a broken file is written, the button clicked, the path entered in the
// dialog and the message read from the box that follows. Whatever is to answer the dialog and the
// box must be in place before the click, as a modal dialog can hold the caller until it is closed.
TEST_P(AddSavedRunRefusal, SaysWhyInPlainWords) {
    QTemporaryDir home("/var/tmp/varnel-home-XXXXXX");
    ASSERT_TRUE(home.isValid());
    // The dialog keeps nothing in the user's real folders.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    const QString path = home.filePath(QString(GetParam().name) + ".json");
    {
        // The inner scope closes the file, and so flushes it, before the chart reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().contents);
    }
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    chart.show();
    // The open dialog gets the path typed and accepted; the box after it is answered.
    QTimer dialogAnswer;
    // Fires again and again until the dialog is the active modal window, since it may not be open
    // at the first tick. The object name keeps any other modal window from being answered by
    // mistake.
    QObject::connect(&dialogAnswer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "dlgAddRun") return;
        // Stopped before the dialog is accepted, so that a later tick cannot answer it a second
        // time.
        dialogAnswer.stop();
        // The name is the one Qt gives the file name field of its own dialog; a native dialog of
        // the desktop has no such child.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    dialogAnswer.start(20);
    ModalBoxWatcher boxes;
    chart.findChild<QPushButton*>("cAddRun")->click();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.Boxes()[0].text, path + " " + GetParam().reason);
    // Three is the last run alone; a record accepted in spite of the message would make it more.
    EXPECT_EQ(LineSeries(chart).size(), 3u) << "nothing laid over";
}

// 1e999 is beyond the range of a double, which ends near 1.8e308. In "{x" the parser stops at the
// x, column 2. The second line of the cut file is ten characters long with its leading space,
// hence column 10.
INSTANTIATE_TEST_SUITE_P(
    Files, AddSavedRunRefusal,
    testing::Values(RefusedRun{"hugeNumber", "{\"schema\": 2, \"version\": 1e999}",
                               "is not a Varnel record: it holds a number too large for any "
                               "record."},
                    RefusedRun{"notJson", "{x",
                               "is not a Varnel record: the text is not valid JSON at line 1, "
                               "column 2."},
                    RefusedRun{"cutShort", "{\"schema\": 3,\n \"runs\": [",
                               "is not a Varnel record: the text ends at line 2, column 10 "
                               "before its JSON is complete, as if the file had been cut short."}),
    [](const testing::TestParamInfo<RefusedRun>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The tick count includes both ends of the axis, so the step is the range divided by one less: 0
// to 1.5 with 4 ticks gives steps of 0.5.
struct AxisCase {
    const char* name;
    double minimum;
    double maximum;
    int tickCount;
    const char* format;
};

void PrintTo(const AxisCase& c, std::ostream* out) {
    *out << c.name;
}

class AxisLabelFormatTest : public testing::TestWithParam<AxisCase> {};

// Checks the format itself and then its purpose, that no two ticks of the axis read the same.
TEST_P(AxisLabelFormatTest, HasTheDecimalsTheTicksNeed) {
    const AxisCase& c = GetParam();
    const QString format = AxisLabelFormat(c.minimum, c.maximum, c.tickCount);
    EXPECT_EQ(format.toStdString(), c.format);
    // Every tick's label differs from the others.
    std::set<QString> labels;
    // Prints each tick as the axis would and collects the texts in a set, where equal labels fall
    // together and lower the count. The max keeps the division valid for a case with a single
    // tick.
    for (int i = 0; i < c.tickCount; ++i)
        labels.insert(QString::asprintf(format.toLatin1().constData(),
                                        c.minimum + i * (c.maximum - c.minimum) /
                                                        std::max(1, c.tickCount - 1)));
    EXPECT_EQ(labels.size(), static_cast<std::size_t>(c.tickCount));
}

// Steps of 0.25 need two decimals and steps of 20 need none. The last case has a step of 0.00333…,
// which no number of decimals shows exactly; with three the labels are still distinct: 0.000,
// 0.003, 0.007 and 0.010.
INSTANTIATE_TEST_SUITE_P(
    Ticks, AxisLabelFormatTest,
    testing::Values(AxisCase{"WholeSeconds", 0.0, 4.0, 5, "%.0f"},
                    AxisCase{"HalfSeconds", 0.0, 1.5, 4, "%.1f"},
                    AxisCase{"QuarterSeconds", 0.0, 1.0, 5, "%.2f"},
                    AxisCase{"TenthsOfASecond", 0.0, 0.4, 5, "%.1f"},
                    AxisCase{"TwentiesOfMBs", 0.0, 100.0, 6, "%.0f"},
                    AxisCase{"FineTicksStopAtThreeDecimals", 0.0, 0.01, 4, "%.3f"}),
    [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// Gives the chart a time axis set by one phase alone. At least one sample is needed, as Phase()
// reads the last.
RunRecord OnePhaseRecord(std::vector<PhaseSample> samples) {
    RunRecord record;
    record.startedAt = "2026-12-17T14:05:09Z";
    record.storage.device = "vda";
    record.runs.push_back({{Phase(TimedPhase::Write, std::move(samples), Verdict::Disk)}});
    return record;
}

// Takes the format from the axis of a real chart, so it also covers that the window applies one
// that fits its own range and ticks.
TEST(SpeedChart, TheTimeAxisOfAOneAndAHalfSecondPhaseHasDistinctLabels) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(OnePhaseRecord({{500, 5 * kMB}, {1000, 10 * kMB}, {1500, 15 * kMB}}));
    // value(0) gives nullptr for an empty list where an index would be out of range, and the cast
    // passes it on to the ASSERT.
    auto* time = qobject_cast<QValueAxis*>(chart.Chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(time, nullptr);
    std::vector<QString> labels;
    for (int i = 0; i < time->tickCount(); ++i)
        labels.push_back(QString::asprintf(time->labelFormat().toLatin1().constData(),
                                           time->min() + i * (time->max() - time->min()) /
                                                             (time->tickCount() - 1)));
    const std::set<QString> distinct(labels.begin(), labels.end());
    EXPECT_EQ(distinct.size(), labels.size()) << time->labelFormat().toStdString();
    // Either text is accepted, because the step, and with it the number of decimals, is left to
    // the chart.
    EXPECT_TRUE(distinct.count("0.5") || distinct.count("0.50"))
        << time->labelFormat().toStdString();
}

// A line through one point has no length and would leave nothing to see, so the point itself has
// to be marked.
TEST(SpeedChart, ASingleSamplePhaseIsDrawnAsAPoint) {
    TfmSpeedChart chart(nullptr);
    chart.resize(720, 480);
    chart.ShowRecord(OnePhaseRecord({{40, 2 * kMB}}));
    chart.show();
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->count(), 1);
    EXPECT_TRUE(lines[0]->pointsVisible());
    // The picture holds the series' colour around the point.
    QCoreApplication::processEvents();
    const QImage picture = chart.grab().toImage();
    const QChartView* view = chart.findChild<QChartView*>("cSpeedChart");
    ASSERT_NE(view, nullptr);
    // Takes the point from seconds and MB/s to the chart, from there to the scene, to the view and
    // at last to the window, whose coordinates the grabbed picture uses.
    const QPointF inChart = chart.Chart()->mapToPosition(lines[0]->at(0), lines[0]);
    const QPoint at = view->mapTo(&chart, view->mapFromScene(chart.Chart()->mapToScene(inChart)));
    const QColor colour = lines[0]->pen().color();
    int near = 0;
    // Looks at the 9 by 9 pixels around the point. A pixel counts if its red, green and blue
    // differ from the pen's by less than 60 in sum, which lets slightly blended edges through.
    for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy) {
            const QColor pixel = picture.pixelColor(at + QPoint(dx, dy));
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                60)
                ++near;
        }
    EXPECT_GT(near, 4) << "no mark of the series' colour at " << at.x() << "," << at.y();
}

TEST(SpeedChart, TwoRunsEntriesSayWhichRunAndEachRunKeepsAHueFamily) {
    TfmSpeedChart chart(nullptr);
    const RunRecord first = KnownRecord("vda", "2026-12-17T14:05:09Z");
    const RunRecord second = KnownRecord("vda", "2026-12-17T16:40:00Z");
    chart.ShowRecord(first);
    chart.AddSavedRecord(second);
    const std::vector<QLineSeries*> lines = LineSeries(chart);
    ASSERT_EQ(lines.size(), 6u);
    // Turns the record's UTC start into local time as the labels do, so the expected text holds in
    // any time zone.
    const auto localTime = [](const RunRecord& record) {
        return QDateTime::fromString(QString::fromStdString(record.startedAt), Qt::ISODate)
            .toLocalTime()
            .toString("HH:mm");
    };
    // Sets drop duplicates, so six entries at the end prove that all names and all colours differ.
    std::set<QString> names;
    std::set<QRgb> colours;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString name = lines[i]->name();
        names.insert(name);
        colours.insert(lines[i]->pen().color().rgb());
        const RunRecord& record = i < 3 ? first : second;
        // Disk and time; one date for both, so it is left out.
        EXPECT_TRUE(name.startsWith("vda " + localTime(record) + ": ")) << name.toStdString();
        // The longest name here, "vda 14:05: Sequential read (cache)", has 34 characters; a date
        // in front of the time would push it over the limit.
        EXPECT_LT(name.size(), 40) << name.toStdString();
    }
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(colours.size(), 6u);
    // Phases of one run share a hue and, as all six colours differ, must be told apart by
    // saturation or lightness.
    const auto hue = [&](std::size_t i) { return lines[i]->pen().color().hslHue(); };
    for (std::size_t i : {1u, 2u})
        EXPECT_EQ(hue(i), hue(0));
    for (std::size_t i : {4u, 5u})
        EXPECT_EQ(hue(i), hue(3));
    // Hue is an angle, so the shorter way round counts: 350 and 10 are 340 apart by subtraction
    // but only 20 on the circle.
    const int apart = std::abs(hue(0) - hue(3));
    EXPECT_GE(std::min(apart, 360 - apart), 60);
    // The legend stands at the side, one entry a line, where the names have the room they need.
    chart.show();
    auto* legend = chart.findChild<QListWidget*>("cLegend");
    auto* view = chart.findChild<QChartView*>("cSpeedChart");
    ASSERT_NE(legend, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_GT(legend->geometry().left(), view->geometry().right());
    // An entry narrower than its text would be cut off, and the end of the name is what tells the
    // phases apart.
    for (int i = 0; i < legend->count(); ++i)
        EXPECT_GE(legend->visualItemRect(legend->item(i)).width(),
                  legend->fontMetrics().horizontalAdvance(legend->item(i)->text()))
            << legend->item(i)->text().toStdString();
}

// Two start times for the same disk, and the shortest time format that still separates them.
struct LabelCase {
    const char* name;
    const char* firstStart;
    const char* secondStart;
    const char* timeFormat; // of the labels, in local time
    bool numbered;          // the second is told apart by its order
};

void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.name;
}

class RunLabelsTest : public testing::TestWithParam<LabelCase> {};

// RunLabels sees all records at once, because how much a label must say depends on the others. The
// labels come back in the order of the records.
TEST_P(RunLabelsTest, TellRunsApart) {
    const LabelCase& c = GetParam();
    const RunRecord first = KnownRecord("sda", c.firstStart);
    const RunRecord second = KnownRecord("sda", c.secondStart);
    const std::vector<QString> labels = RunLabels({&first, &second});
    ASSERT_EQ(labels.size(), 2u);
    const auto expected = [&](const RunRecord& record) {
        return "sda " + QDateTime::fromString(QString::fromStdString(record.startedAt), Qt::ISODate)
                            .toLocalTime()
                            .toString(c.timeFormat);
    };
    EXPECT_EQ(labels[0], expected(first));
    // Only the later one of two equal labels gets a number; the first stays as it is.
    EXPECT_EQ(labels[1], expected(second) + (c.numbered ? " (2)" : ""));
    EXPECT_NE(labels[0], labels[1]);
}

// Each case needs one thing more than the time of day: the date for other days, seconds within one
// minute, and a number when even the seconds are equal.
INSTANTIATE_TEST_SUITE_P(
    Starts, RunLabelsTest,
    testing::Values(LabelCase{"SameDayTimeOnly", "2026-12-17T10:05:09Z", "2026-12-17T11:30:00Z",
                              "HH:mm", false},
                    LabelCase{"OtherDaysWithDate", "2026-12-17T10:05:09Z", "2026-11-02T10:05:09Z",
                              "yyyy-MM-dd HH:mm", false},
                    LabelCase{"SameMinuteWithSeconds", "2026-12-17T10:05:09Z",
                              "2026-12-17T10:05:41Z", "HH:mm:ss", false},
                    LabelCase{"SameSecondNumbered", "2026-12-17T10:05:09Z", "2026-12-17T10:05:09Z",
                              "HH:mm:ss", true}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// Activation is a request that the window system answers later, so the test waits for it before
// sending the key.
TEST(SpeedChart, EscapeClosesTheWindow) {
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(KnownRecord("vda", "2026-12-17T14:05:09Z"));
    chart.show();
    chart.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.isVisible());
}

} // namespace
