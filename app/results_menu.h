#pragma once
// The results' context menu: the right mouse button on the result box (its labels and fields too)
// or on the message list, and the menu key or Shift+F10 on the list, offer Copy results, Save
// results... and Speed over time... for the last run, aborted or not. A result field keeps
// its own Copy and Select All above them. The entries are disabled during a run and before the
// first record. Drive profile... opens the profile window whenever no run goes on.

#include <QObject>

struct RunRecord;

class QAction;
class QContextMenuEvent;
class QMenu;
class QPoint;
class QWidget;
class TfmDriveProfile;
class TfmMain;
class TfmSpeedChart;
class TResultsFolder;

class TResultsMenu : public QObject {
    Q_OBJECT

public:
    // A child of the window, which it watches for the menu's gestures.
    explicit TResultsMenu(TfmMain& window);

    // The main window's chart once opened; nullptr before. The profile window has its own.
    TfmSpeedChart* SpeedChart() const { return speedChart_; }
    // The profile window once opened; nullptr before.
    TfmDriveProfile* DriveProfile() const { return driveProfile_; }

    void CopyResultsClick();
    void SaveResultsClick();
    void SpeedChartClick();
    void DriveProfileClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the menu at a global position for the widget the gesture was on.
    void Popup(QWidget* target, const QPoint& globalPos);
    void RunRecorded();
    void ShowInSpeedChart(const RunRecord& record);

    TfmMain& window_;
    QAction* aCopyResults;
    QAction* aSaveResults;
    QAction* aSpeedChart;
    QAction* aDriveProfile;
    // The folder the results' dialogs start in, shared with the chart and profile windows.
    TResultsFolder* folder_;
    TfmSpeedChart* speedChart_ = nullptr;
    TfmDriveProfile* driveProfile_ = nullptr;
};
