#pragma once
// The "Drive profile" window: the eight figures of a profile (sequential 1 MiB with 8 in flight
// and one at a time, random 4 KiB with 32 in flight and one at a time, each read and written) of
// the main window's test folder, as a table read at a glance. The profile runs on a worker thread;
// the window shows what the worker reports and asks it to stop. One test on a disk at a time:
// while the profile runs the main window's Run and the controls it shares are locked, and the
// profile cannot start while the main window runs. Its Speed over time is a window of its own,
// with saved runs of its own: the main window's chart follows the main window's runs.

#include "app/profile_size_limit.h"
#include "engine/run_record.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;
class TfmMain;
class TfmSpeedChart;
class TProfileWorker;
class TResultsFolder;

class TfmDriveProfile : public QWidget {
    Q_OBJECT

public:
    // A window of the main window's; the file dialogs start in the folder memory's folder.
    TfmDriveProfile(TfmMain& main, TResultsFolder* folder);
    // Stops a profile that still runs and waits for its worker: the test file is gone after.
    ~TfmDriveProfile() override;

    bool Profiling() const { return worker_ != nullptr; }
    // The last profile's record, complete or not; none before the first.
    const RunRecord* LastRecord() const { return record_ ? &*record_ : nullptr; }
    // The profile's Speed over time window once opened; nullptr before.
    TfmSpeedChart* SpeedChart() const { return speedChart_; }

    void StartClick();
    void CopyResultsClick();
    void SaveResultsClick();
    void SpeedChartClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Cell {
        QWidget* frame = nullptr;
        QLabel* rate = nullptr;   // MB/s, large
        QLabel* detail = nullptr; // IOPS and p99.9 latency, small
        QString hint;             // what the cell measures
    };

    void BuildControls();
    void FollowTestFolder();
    // Shows why the size in the field is refused, naming the limit; false when it is.
    bool CheckProfileSize();
    void MainWindowRunning(bool running);
    void ShowIdle();
    void ClearCells();
    Cell* CellOf(const ProfileFigureRecord& figure);
    void ShowFigure(const ProfileFigureRecord& figure);
    void ShowFilling(quint64 fileBytes);
    void ShowFigureStarting(const QString& name, int index, int count);
    void ShowProgress(int permille, quint32 leftMs);
    void ProfileEnded(const RunRecord& record, const QString& failure);
    // Stops the worker and waits for its thread to end, at most kLastWaitMs.
    void StopAndWait();
    static constexpr int kLastWaitMs = 5000;

    TfmMain& main_;
    TResultsFolder* folder_;
    QLineEdit* cFolder;
    QSpinBox* cProfileSize;
    QLabel* cProfileSizeNote; // why the size is refused; hidden while it is not
    QDoubleSpinBox* cFigureSeconds;
    QPushButton* cStart;
    QProgressBar* cProgress;
    QLabel* cStatus;
    QPushButton* cCopyResults;
    QPushButton* cSaveResults;
    QPushButton* cSpeedChart;
    ProfileSizeLimit sizeLimit_;
    bool sizeSet_ = false;      // the field holds a size: the default or the user's
    std::array<Cell, 8> cells_; // row by row: each figure's read, then its write
    QString stepName_;          // the job running: writing the file, a figure's name
    QThread* thread_;
    std::unique_ptr<TProfileWorker> worker_;
    std::optional<RunRecord> record_;
    TfmSpeedChart* speedChart_ = nullptr;
};
