#pragma once
// The "Speed over time" window: MB/s against seconds for each phase of the last run, one series
// per phase (a profile's figures one after another), with the phases of saved runs laid over them
// for comparison. Each window that has a chart owns one of its own, with its own saved runs, which
// the user can take off again. Not modal: it stays open and usable while the main window runs, and
// follows each new run of its window.

#include "engine/run_record.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QMenu;
class QPushButton;
class TChartLegend;

// "Sequential read (cache)": the phase as the result box names it, with a verdict other than
// disk in brackets.
QString PhaseSeriesName(const PhaseRecord& phase);

// "%.1f" for ticks every half second: as many decimals as the axis's tick step needs, so that no
// two labels read the same (at most three).
QString AxisLabelFormat(double minimum, double maximum, int tickCount);

// What names each record's series when several are laid over each other: its disk and start
// time, the date only where the records' dates differ, seconds only where minutes coincide.
std::vector<QString> RunLabels(const std::vector<const RunRecord*>& records);

// The colour of a phase's series: one hue family per record (by its index), the three phases
// in three shades of it.
QColor PhaseColor(std::size_t recordIndex, TimedPhase phase);

// "seq 1M Q8T1 read (cache)": a profile's figure with a verdict other than disk in brackets.
QString ProfileSeriesName(const ProfileFigureRecord& figure);

// The colour of a profile figure's series (in the order measured: the reads, then the writes):
// each figure of a pair of read and write the same hue, the read darker.
QColor ProfileFigureColor(std::size_t recordIndex, std::size_t figureIndex);

class TResultsFolder;

class TfmSpeedChart : public QWidget {
    Q_OBJECT

public:
    // The file dialogs start in the folder the folder memory gives (one of its own without it).
    explicit TfmSpeedChart(QWidget* owner, TResultsFolder* folder = nullptr);

    // The run the chart shows first; the saved runs laid over it stay.
    void ShowRecord(const RunRecord& record);
    // Lays the phases of a saved run over the others, named by its disk and date.
    void AddSavedRecord(const RunRecord& record);
    // Takes the saved run (in the order added) off the chart.
    void RemoveSavedRecord(std::size_t index);
    std::size_t SavedRecordCount() const { return saved_.size(); }
    // Writes the chart as it is drawn now, with every legend entry; false when the file could not
    // be written.
    bool SavePicture(const QString& path);
    // While a run goes on the window stays usable, but its file dialogs are off: a modal dialog
    // inside the run's event pump would hold the run, its clock running, and hide Abort.
    void SetRunGoing(bool going);

    QChart* Chart() const { return chart_; }

private:
    void AddRunClick();
    void SavePictureClick();
    void Redraw();
    // Each record's name on the chart: the last run's, then the saved runs'.
    std::vector<QString> Labels() const;
    // Built as the menu opens: one entry per saved run, named as its curves are.
    void FillRemoveMenu();

    TResultsFolder* folder_;
    QChart* chart_;
    QChartView* view_;
    TChartLegend* cLegend;
    QPushButton* cAddRun;
    QPushButton* cRemoveRun;
    QMenu* cRemoveRunMenu;
    QPushButton* cSavePicture;
    std::optional<RunRecord> current_;
    std::vector<RunRecord> saved_;
};
