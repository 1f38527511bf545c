/*
 * Draws run records as speed curves in one window, with saved records laid over the current one.
 * ShowRecord, AddSavedRecord and RemoveSavedRecord change the records and end in Redraw, which
 * throws the series and axes away and rebuilds them from current_ and saved_, so no curve is
 * updated in place. The current record comes first in that order, and the positions of labels,
 * colours and remove entries depend on it. The first record also decides the horizontal axis:
 * gigabytes written for a sustained write, seconds otherwise. The free functions supply the names,
 * colours and number formats.
 */
#include "app/speed_chart.h"

#include "app/chart_legend.h"
#include "app/file_dialogs.h"
#include "app/results_file.h"
#include "app/results_folder.h"
#include "app/speed_points.h"
#include "app/sustained_chart.h"
#include "engine/byte_units.h"
#include "engine/verdict.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

QString PhaseTitle(TimedPhase phase) {
    switch (phase) {
    case TimedPhase::Write:
        return QStringLiteral("Sequential write");
    case TimedPhase::Read:
        return QStringLiteral("Sequential read");
    case TimedPhase::Random:
        return QStringLiteral("Random access");
    }
    return {};
}

} // namespace

QString AxisLabelFormat(double minimum, double maximum, int tickCount) {
    // A single tick would divide by zero below, and an empty range has no step.
    if (tickCount < 2 || maximum <= minimum) return QStringLiteral("%.0f");
    const double step = (maximum - minimum) / (tickCount - 1);
    int decimals = 0;
    // Counts the decimals that make the tick step whole, three at most. From 0 to 1 with 5 ticks
    // the step is 0.25, then 2.5, then 25, which gives "%.2f"; a step of one third stops at
    // "%.3f". The tolerance grows with the value and absorbs binary rounding.
    for (double scaled = step; decimals < 3; ++decimals, scaled *= 10.0)
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
    return QStringLiteral("%.%1f").arg(decimals);
}

// Labels come back in the order of the records, one each, and callers pair them by position. The
// shortest form that tells the runs apart is used: two runs of vda at 14:05:10 and 14:05:40 on one
// day would both read "vda 14:05", so they become "vda 14:05:10" and "vda 14:05:40".
std::vector<QString> RunLabels(const std::vector<const RunRecord*>& records) {
    std::vector<QDateTime> starts;
    bool oneDate = true;
    for (const RunRecord* record : records) {
        starts.push_back(
            QDateTime::fromString(QString::fromStdString(record->startedAt), Qt::ISODate)
                .toLocalTime());
        // An unreadable start has a null date, so beside a readable one it also brings the date
        // into the labels.
        if (starts.back().date() != starts.front().date()) oneDate = false;
    }
    const auto labels = [&](const QString& timeFormat) {
        std::vector<QString> out;
        for (std::size_t i = 0; i < records.size(); ++i) {
            QString label = DiskName(records[i]->storage);
            if (starts[i].isValid())
                label +=
                    " " + starts[i].toString(oneDate ? timeFormat : "yyyy-MM-dd " + timeFormat);
            out.push_back(label);
        }
        return out;
    };
    const auto distinct = [](const std::vector<QString>& names) {
        std::map<QString, int> counts;
        for (const QString& name : names)
            if (++counts[name] > 1) return false;
        return true;
    };
    std::vector<QString> out = labels(QStringLiteral("HH:mm"));
    if (!distinct(out)) out = labels(QStringLiteral("HH:mm:ss"));
    if (distinct(out)) return out;
    // The same disk at the same second: only their order tells them apart.
    std::map<QString, int> seen;
    // The count is taken before the suffix is added: the first "vda 14:05:10" stays as it is, the
    // second ends in " (2)".
    for (QString& label : out)
        if (const int n = ++seen[label]; n > 1) label += QStringLiteral(" (%1)").arg(n);
    return out;
}

QColor PhaseColor(std::size_t recordIndex, TimedPhase phase) {
    // Hues far apart on the wheel: blue, orange, green, purple, red, teal, then round again.
    static constexpr int kHues[] = {215, 30, 120, 280, 0, 180};
    const int hue = kHues[recordIndex % std::size(kHues)];
    // Dark, middle and light: the phases of one run read as one family.
    const int lightness = phase == TimedPhase::Write ? 70 : phase == TimedPhase::Read ? 120 : 170;
    return QColor::fromHsl(hue, 200, lightness);
}

QString PhaseSeriesName(const PhaseRecord& phase) {
    QString name = PhaseTitle(phase.phase);
    // A missing verdict and Verdict::Disk both leave the bare title, so a bracket in the legend
    // marks some other verdict.
    if (phase.verdict && *phase.verdict != Verdict::Disk)
        name += QStringLiteral(" (%1)").arg(QString::fromLatin1(VerdictName(*phase.verdict)));
    return name;
}

QString ProfileSeriesName(const ProfileFigureRecord& figure) {
    QString name = QString::fromStdString(ProfileFigureName(figure.figure, figure.transfer));
    const PhaseRecord& result = figure.result;
    if (result.verdict && *result.verdict != Verdict::Disk)
        name += QStringLiteral(" (%1)").arg(QString::fromLatin1(VerdictName(*result.verdict)));
    return name;
}

QColor ProfileFigureColor(std::size_t recordIndex, std::size_t figureIndex) {
    // A hue per figure, its read dark and its write light; a saved record's shifted and paler.
    const int hue = static_cast<int>((figureIndex % 4) * 90 + (recordIndex % 3) * 30) % 360;
    // Figures n and n + 4 share a hue and differ by this alone, which relies on four reads coming
    // before their four writes. For record 1, figures 2 and 6 both get the hue 2 * 90 + 30 = 210.
    const int lightness = figureIndex < 4 ? 90 : 150;
    return QColor::fromHsl(hue, recordIndex == 0 ? 200 : 120, lightness);
}

// Without a folder object from the caller the window makes and owns one. The view takes ownership
// of the chart.
TfmSpeedChart::TfmSpeedChart(QWidget* owner, TResultsFolder* folder)
    : QWidget(owner, Qt::Window), folder_(folder ? folder : new TResultsFolder(this)),
      chart_(new QChart), view_(new QChartView(chart_, this)), cLegend(new TChartLegend(this)),
      cAddRun(new QPushButton(QStringLiteral("Add saved run…"), this)),
      cRemoveRun(new QPushButton(QStringLiteral("Remove saved run"), this)),
      cRemoveRunMenu(new QMenu(cRemoveRun)),
      cSavePicture(new QPushButton(QStringLiteral("Save picture…"), this)) {
    setObjectName(QStringLiteral("fmSpeedChart"));
    setWindowTitle(QStringLiteral("Speed over time"));
    view_->setObjectName(QStringLiteral("cSpeedChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    cAddRun->setObjectName(QStringLiteral("cAddRun"));
    cRemoveRun->setObjectName(QStringLiteral("cRemoveRun"));
    cRemoveRun->setToolTip(QStringLiteral("Takes a saved run off the chart"));
    cRemoveRunMenu->setObjectName(QStringLiteral("cRemoveRunMenu"));
    cRemoveRun->setMenu(cRemoveRunMenu);
    cSavePicture->setObjectName(QStringLiteral("cSavePicture"));
    // The chart's own legend drops the entries it has no room for: the list beside it shows
    // them all.
    chart_->legend()->setVisible(false);

    auto* drawing = new QHBoxLayout;
    drawing->addWidget(view_, 1);
    drawing->addWidget(cLegend);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cAddRun);
    buttons->addWidget(cRemoveRun);
    buttons->addWidget(cSavePicture);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(drawing, 1);
    layout->addLayout(buttons);
    resize(900, 480);

    connect(cAddRun, &QPushButton::clicked, this, &TfmSpeedChart::AddRunClick);
    connect(cSavePicture, &QPushButton::clicked, this, &TfmSpeedChart::SavePictureClick);
    // Filled on opening, since the labels can change whenever a record comes or goes.
    connect(cRemoveRunMenu, &QMenu::aboutToShow, this, &TfmSpeedChart::FillRemoveMenu);
    // Escape closes it, as it closes other windows of its kind.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // Gives the empty window its axes before a first record.
    Redraw();
}

void TfmSpeedChart::ShowRecord(const RunRecord& record) {
    current_ = record;
    Redraw();
}

void TfmSpeedChart::AddSavedRecord(const RunRecord& record) {
    saved_.push_back(record);
    Redraw();
}

void TfmSpeedChart::RemoveSavedRecord(std::size_t index) {
    if (index >= saved_.size()) return;
    saved_.erase(saved_.begin() + static_cast<std::ptrdiff_t>(index));
    Redraw();
}

bool TfmSpeedChart::SavePicture(const QString& path) {
    // The list is outside the view, so a grab of the view alone would lack it; its entries are
    // handed over separately. The format is fixed as PNG whatever the path's suffix says.
    return PictureWithLegend(view_->grab().toImage(), cLegend->Entries(), font()).save(path, "PNG");
}

// The current record first, then the saved ones, which is the order Redraw uses too. The pointers
// refer into the members and are needed only for this call.
std::vector<QString> TfmSpeedChart::Labels() const {
    std::vector<const RunRecord*> records;
    if (current_) records.push_back(&*current_);
    for (const RunRecord& record : saved_)
        records.push_back(&record);
    return RunLabels(records);
}

void TfmSpeedChart::FillRemoveMenu() {
    cRemoveRunMenu->clear();
    const std::vector<QString> labels = Labels();
    // Skips the current record's label: with one shown, saved_[1] is named by labels[2].
    const std::size_t first = current_ ? 1 : 0;
    for (std::size_t index = 0; index < saved_.size(); ++index) {
        const QString& label = labels[first + index];
        QAction* action = cRemoveRunMenu->addAction(label);
        action->setObjectName(QStringLiteral("aRemoveRun%1").arg(index));
        action->setToolTip(QStringLiteral("Takes %1 off the chart").arg(label));
        // The index is caught by value and stays right because the menu is refilled before it
        // opens again.
        connect(action, &QAction::triggered, this, [this, index] { RemoveSavedRecord(index); });
    }
}

// Adding reads a file and saving writes one, so both wait while a run goes on; removing touches
// only memory and stays available.
void TfmSpeedChart::SetRunGoing(bool going) {
    cAddRun->setEnabled(!going);
    cSavePicture->setEnabled(!going);
}

void TfmSpeedChart::AddRunClick() {
    const QString path =
        AskOpenFileName(this, QStringLiteral("dlgAddRun"), QStringLiteral("Add saved run"),
                        folder_->Start(), {QStringLiteral("Varnel run record (*.json)")});
    if (path.isEmpty()) return;
    folder_->Used(path);
    QString error;
    const std::optional<RunRecord> record = LoadResultsFile(path, &error);
    if (!record) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("%1 %2.").arg(path, error));
        return;
    }
    AddSavedRecord(*record);
}

void TfmSpeedChart::SavePictureClick() {
    QString name = QStringLiteral("varnel-speed.png");
    // varnel-vda-2026-12-17-1405.json becomes varnel-vda-2026-12-17-1405-speed.png, so the picture
    // and its record sort together.
    if (current_) name = DefaultResultsFileName(*current_).replace(".json", "-speed.png");
    const QString path =
        AskSaveFileName(this, QStringLiteral("dlgSavePicture"), QStringLiteral("Save picture"),
                        folder_->Start() + "/" + name, {QStringLiteral("PNG picture (*.png)")});
    if (path.isEmpty()) return;
    folder_->Used(path);
    if (SavePicture(path)) return;
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Could not write %1.").arg(path));
}

void TfmSpeedChart::Redraw() {
    // Deletes the series too, and comes before the axes they are attached to are taken away.
    chart_->removeAllSeries();
    // A removed axis is the caller's again.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }

    std::vector<const RunRecord*> every;
    if (current_) every.push_back(&*current_);
    for (const RunRecord& record : saved_)
        every.push_back(&record);
    // Named over all the records, as the remove menu names them.
    const std::vector<QString> everyLabel = Labels();
    cRemoveRun->setEnabled(!saved_.empty());
    // A sustained write is drawn against the GB written; records of the other kind than the
    // first are left out, as their axes differ.
    const bool written = !every.empty() && every.front()->kind == RecordKind::Sustained;
    std::vector<const RunRecord*> records;
    std::vector<QString> labels;
    for (std::size_t i = 0; i < every.size(); ++i)
        if ((every[i]->kind == RecordKind::Sustained) == written) {
            records.push_back(every[i]);
            labels.push_back(everyLabel[i]);
        }

    auto* time = new QValueAxis;
    time->setTitleText(written ? QStringLiteral("Written (GB)") : QStringLiteral("Time (s)"));
    time->setLabelFormat(written ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    auto* speed = new QValueAxis;
    speed->setTitleText(QStringLiteral("Speed (MB/s)"));
    speed->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(time, Qt::AlignBottom);
    chart_->addAxis(speed, Qt::AlignLeft);

    // With runs laid over each other every series says whose it is.
    const bool named = records.size() > 1;
    // The largest horizontal and vertical values drawn so far; for sustained writes the first
    // holds gigabytes.
    double lastSecond = 0.0;
    double topSpeed = 0.0;
    // One curve, shifted right by offsetSeconds; a curve of one point shows it as a point.
    const auto addCurve = [&](const QString& name, const QPen& pen,
                              const std::vector<QPointF>& points, double offsetSeconds) {
        auto* series = new QLineSeries;
        series->setName(name);
        series->setPen(pen);
        for (const QPointF& point : points) {
            series->append(point.x() + offsetSeconds, point.y());
            lastSecond = std::max(lastSecond, point.x() + offsetSeconds);
            topSpeed = std::max(topSpeed, point.y());
        }
        // A line needs two points to be seen.
        if (points.size() == 1) {
            series->setPointsVisible(true);
            series->setMarkerSize(8.0);
        }
        // attachAxis works only between a series and an axis already in the same chart, hence this
        // order and the addAxis calls above.
        chart_->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(speed);
    };
    for (std::size_t index = 0; index < records.size(); ++index) {
        const RunRecord* record = records[index];
        if (written) {
            const ChartExtent extent = AddSustainedSeries(*chart_, *time, *speed, *record,
                                                          named ? labels[index] + ": " : QString());
            lastSecond = std::max(lastSecond, extent.gb);
            topSpeed = std::max(topSpeed, extent.mbPerSecond);
            continue;
        }
        // A profile's figures one after another, as they ran, each in a colour of its own.
        double figureStart = 0.0;
        for (std::size_t figure = 0; figure < record->figures.size(); ++figure) {
            const ProfileFigureRecord& measured = record->figures[figure];
            QString name = ProfileSeriesName(measured);
            if (named) name = labels[index] + ": " + name;
            QPen pen(ProfileFigureColor(index, figure), 2.0);
            if (index > 0) pen.setStyle(Qt::DashLine);
            addCurve(name, pen, SpeedPoints(measured.result), figureStart);
            // Advanced by the measured time, not by the last point: after figures of 5000 and 3000
            // ms the third starts at 8 s, even if one of them had no points.
            figureStart += measured.result.elapsedMs / 1000.0;
        }
        // Runs are laid over each other from zero, unlike a profile's figures.
        for (std::size_t run = 0; run < record->runs.size(); ++run) {
            for (const PhaseRecord& phase : record->runs[run].phases) {
                QString name = PhaseSeriesName(phase);
                if (record->runs.size() > 1)
                    name += QStringLiteral(", run %1").arg(static_cast<int>(run) + 1);
                if (named) name = labels[index] + ": " + name;
                QPen pen(PhaseColor(index, phase.phase), 2.0);
                // The runs of one record share its colours; later ones are dashed.
                if (run > 0) pen.setStyle(run % 2 ? Qt::DashLine : Qt::DotLine);
                addCurve(name, pen, SpeedPoints(phase), 0.0);
            }
        }
    }
    // With nothing drawn both axes fall back to 0 to 1, so that neither range has zero width. The
    // speed axis keeps a tenth of headroom: a top of 500 gives 550.
    time->setRange(0.0, lastSecond > 0.0 ? lastSecond : 1.0);
    speed->setRange(0.0, topSpeed > 0.0 ? topSpeed * 1.1 : 1.0);
    time->applyNiceNumbers();
    speed->applyNiceNumbers();
    // Only now are the range and the tick count final, because applyNiceNumbers can change both;
    // this replaces the formats set at creation.
    time->setLabelFormat(AxisLabelFormat(time->min(), time->max(), time->tickCount()));
    speed->setLabelFormat(AxisLabelFormat(speed->min(), speed->max(), speed->tickCount()));
    // The title names the current record only; with saved runs alone it stays general.
    chart_->setTitle(current_ ? QStringLiteral("Speed over time: %1").arg(RecordLabel(*current_))
                              : QStringLiteral("Speed over time"));
    // Comes last, so that the list follows the finished series.
    cLegend->Follow(*chart_);
}
