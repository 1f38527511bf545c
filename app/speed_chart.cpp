#include "app/speed_chart.h"

#include "app/file_dialogs.h"
#include "app/results_file.h"
#include "engine/verdict.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

constexpr double kBytesPerMB = 1048576.0;
// Shorter intervals than this are joined to the next: the rate over a few milliseconds is noise.
constexpr std::uint32_t kShortestIntervalMs = 50;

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

std::vector<QPointF> SpeedPoints(const PhaseRecord& phase) {
    std::vector<QPointF> points;
    const auto rate = [](const PhaseSample& from, const PhaseSample& to) {
        return QPointF(to.elapsedMs / 1000.0, (to.bytes - from.bytes) / kBytesPerMB /
                                                  ((to.elapsedMs - from.elapsedMs) / 1000.0));
    };
    // The interval each point covers starts at `from`; `before` started the previous point's.
    PhaseSample before;
    PhaseSample from;
    bool pending = false;
    for (const PhaseSample& sample : phase.samples) {
        if (sample.bytes < from.bytes) continue;
        if (sample.elapsedMs >= from.elapsedMs + kShortestIntervalMs) {
            points.push_back(rate(from, sample));
            before = from;
            from = sample;
            pending = false;
        } else {
            pending = true;
        }
    }
    if (!pending) return points;
    // The phase's totals close the last interval, often a moment after the sample before them:
    // their few bytes over a millisecond would draw a spike, so they extend the last interval.
    const PhaseSample& last = phase.samples.back();
    if (!points.empty()) {
        points.pop_back();
        from = before;
    }
    if (last.elapsedMs > from.elapsedMs && last.bytes >= from.bytes)
        points.push_back(rate(from, last));
    return points;
}

QString PhaseSeriesName(const PhaseRecord& phase) {
    QString name = PhaseTitle(phase.phase);
    if (phase.verdict && *phase.verdict != Verdict::Disk)
        name += QStringLiteral(" (%1)").arg(QString::fromLatin1(VerdictName(*phase.verdict)));
    return name;
}

TfmSpeedChart::TfmSpeedChart(QWidget* owner)
    : QWidget(owner, Qt::Window), chart_(new QChart), view_(new QChartView(chart_, this)),
      cAddRun(new QPushButton(QStringLiteral("Add saved run…"), this)),
      cSavePicture(new QPushButton(QStringLiteral("Save picture…"), this)) {
    setObjectName(QStringLiteral("fmSpeedChart"));
    setWindowTitle(QStringLiteral("Speed over time"));
    view_->setObjectName(QStringLiteral("cSpeedChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    cAddRun->setObjectName(QStringLiteral("cAddRun"));
    cSavePicture->setObjectName(QStringLiteral("cSavePicture"));
    chart_->legend()->setVisible(true);
    chart_->legend()->setAlignment(Qt::AlignBottom);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cAddRun);
    buttons->addWidget(cSavePicture);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(cAddRun, &QPushButton::clicked, this, &TfmSpeedChart::AddRunClick);
    connect(cSavePicture, &QPushButton::clicked, this, &TfmSpeedChart::SavePictureClick);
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

bool TfmSpeedChart::SavePicture(const QString& path) {
    return view_->grab().save(path, "PNG");
}

void TfmSpeedChart::AddRunClick() {
    const QString path =
        AskOpenFileName(this, QStringLiteral("dlgAddRun"), QStringLiteral("Add saved run"),
                        ResultsFolder(), {QStringLiteral("Varnel run record (*.json)")});
    if (path.isEmpty()) return;
    QString error;
    const std::optional<RunRecord> record = LoadResultsFile(path, &error);
    if (!record) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 is not a saved run: %2.").arg(path, error));
        return;
    }
    AddSavedRecord(*record);
}

void TfmSpeedChart::SavePictureClick() {
    QString name = QStringLiteral("varnel-speed.png");
    if (current_) name = DefaultResultsFileName(*current_).replace(".json", "-speed.png");
    const QString path =
        AskSaveFileName(this, QStringLiteral("dlgSavePicture"), QStringLiteral("Save picture"),
                        ResultsFolder() + "/" + name, {QStringLiteral("PNG picture (*.png)")});
    if (path.isEmpty() || SavePicture(path)) return;
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Could not write %1.").arg(path));
}

void TfmSpeedChart::Redraw() {
    chart_->removeAllSeries();
    // A removed axis is the caller's again.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }

    auto* time = new QValueAxis;
    time->setTitleText(QStringLiteral("Time (s)"));
    time->setLabelFormat(QStringLiteral("%.0f"));
    auto* speed = new QValueAxis;
    speed->setTitleText(QStringLiteral("Speed (MB/s)"));
    speed->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(time, Qt::AlignBottom);
    chart_->addAxis(speed, Qt::AlignLeft);

    std::vector<const RunRecord*> records;
    if (current_) records.push_back(&*current_);
    for (const RunRecord& record : saved_)
        records.push_back(&record);
    // With runs laid over each other every series says whose it is.
    const bool named = records.size() > 1;
    double lastSecond = 0.0;
    double topSpeed = 0.0;
    for (const RunRecord* record : records) {
        for (std::size_t run = 0; run < record->runs.size(); ++run) {
            for (const PhaseRecord& phase : record->runs[run].phases) {
                auto* series = new QLineSeries;
                QString name = PhaseSeriesName(phase);
                if (record->runs.size() > 1)
                    name += QStringLiteral(", run %1").arg(static_cast<int>(run) + 1);
                if (named) name = RecordLabel(*record) + ": " + name;
                series->setName(name);
                for (const QPointF& point : SpeedPoints(phase)) {
                    series->append(point);
                    lastSecond = std::max(lastSecond, point.x());
                    topSpeed = std::max(topSpeed, point.y());
                }
                chart_->addSeries(series);
                series->attachAxis(time);
                series->attachAxis(speed);
            }
        }
    }
    time->setRange(0.0, lastSecond > 0.0 ? lastSecond : 1.0);
    speed->setRange(0.0, topSpeed > 0.0 ? topSpeed * 1.1 : 1.0);
    time->applyNiceNumbers();
    speed->applyNiceNumbers();
    chart_->setTitle(current_ ? QStringLiteral("Speed over time: %1").arg(RecordLabel(*current_))
                              : QStringLiteral("Speed over time"));
}
