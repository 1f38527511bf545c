/*
 * Offers the last run's results through a context menu and hands them to the clipboard, a file or
 * the chart window. The event filter turns a gesture on a watched widget into Popup, which builds
 * a fresh menu around the four lasting actions and sets their enabled state for that moment. The
 * results' handlers then ask the window for its record again. Both child windows are made on first
 * use and kept, and they share one folder object with the save dialog.
 */
#include "app/results_menu.h"

#include "app/drive_profile_window.h"
#include "app/file_dialogs.h"
#include "app/results_file.h"
#include "app/results_folder.h"
#include "app/run_state.h"
#include "app/speed_chart.h"
#include "app/ufmMain.h"
#include "engine/record_text.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

TResultsMenu::TResultsMenu(TfmMain& window)
    : QObject(&window), window_(window),
      aCopyResults(new QAction(QStringLiteral("Copy results"), this)),
      aSaveResults(new QAction(QStringLiteral("Save results…"), this)),
      aSpeedChart(new QAction(QStringLiteral("Speed over time…"), this)),
      aDriveProfile(new QAction(QStringLiteral("Drive profile…"), this)),
      folder_(new TResultsFolder(this)) {
    setObjectName(QStringLiteral("cResultsMenu"));
    aCopyResults->setObjectName(QStringLiteral("aCopyResults"));
    aSaveResults->setObjectName(QStringLiteral("aSaveResults"));
    aSpeedChart->setObjectName(QStringLiteral("aSpeedChart"));
    aDriveProfile->setObjectName(QStringLiteral("aDriveProfile"));
    connect(aCopyResults, &QAction::triggered, this, &TResultsMenu::CopyResultsClick);
    connect(aSaveResults, &QAction::triggered, this, &TResultsMenu::SaveResultsClick);
    connect(aSpeedChart, &QAction::triggered, this, &TResultsMenu::SpeedChartClick);
    connect(aDriveProfile, &QAction::triggered, this, &TResultsMenu::DriveProfileClick);
    connect(&window_, &TfmMain::RunRecorded, this, &TResultsMenu::RunRecorded);

    // The list is watched twice because mouse gestures arrive at its viewport, while key presses
    // arrive at the list itself, which holds the focus.
    for (QWidget* part : std::initializer_list<QWidget*>{
             window_.cTestResultBox, window_.Label2, window_.Label4, window_.Label6,
             window_.cWrites, window_.cReads, window_.cRandom, window_.cGauge, window_.cMsg,
             window_.cMsg->viewport()})
        part->installEventFilter(this);
}

bool TResultsMenu::eventFilter(QObject* watched, QEvent* event) {
    QWidget* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    // The list's own viewport stands for the list.
    if (target == window_.cMsg->viewport()) target = window_.cMsg;
    if (event->type() == QEvent::ContextMenu) {
        Popup(target, static_cast<QContextMenuEvent*>(event)->globalPos());
        // Ends the event here; passed on, a line edit would open its standard menu as well.
        return true;
    }
    // Shift+F10 opens the menu as the menu key does, at the list.
    if (event->type() == QEvent::KeyPress && target == window_.cMsg) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // A key press carries no pointer position, so the menu opens at the middle of the
            // list.
            Popup(target, target->mapToGlobal(target->rect().center()));
            return true;
        }
    }
    return false;
}

void TResultsMenu::Popup(QWidget* target, const QPoint& globalPos) {
    // A result field keeps its own entries (Copy, Select All) above the results'.
    auto* field = qobject_cast<QLineEdit*>(target);
    QMenu* menu = field ? field->createStandardContextMenu() : new QMenu(target);
    if (field) {
        // Passing the flags keeps the menu a popup: setParent without them would reset it to a
        // plain child widget.
        menu->setParent(field, menu->windowFlags());
        menu->addSeparator();
    }
    menu->setObjectName(QStringLiteral("cResultsPopup"));
    // Deletes the menu alone. The actions belong to this object and are added again to the next
    // menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Worked out at each opening, since nothing here updates the actions between openings.
    const bool ready = !Running && window_.LastRecord() != nullptr;
    for (QAction* action : {aCopyResults, aSaveResults, aSpeedChart}) {
        action->setEnabled(ready);
        menu->addAction(action);
    }
    menu->addSeparator();
    // The profile needs no record, only a disk no run is testing.
    aDriveProfile->setEnabled(!Running);
    menu->addAction(aDriveProfile);
    menu->popup(globalPos);
}

void TResultsMenu::CopyResultsClick() {
    const RunRecord* record = window_.LastRecord();
    // Checked again because the handler can be called without the menu, and a run may have started
    // since the menu opened.
    if (!record || Running) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(RecordText(*record)));
}

void TResultsMenu::SaveResultsClick() {
    const RunRecord* record = window_.LastRecord();
    if (!record || Running) return;
    const QString folder = folder_->Start();
    const QString path = AskSaveFileName(
        &window_, QStringLiteral("dlgSaveResults"), QStringLiteral("Save results"),
        folder + "/" + DefaultResultsFileName(*record),
        {QStringLiteral("Varnel run record (*.json)"), QStringLiteral("Text (*.txt)")});
    // The run may not change while the dialog is open: no run starts behind a modal dialog.
    if (path.isEmpty()) return;
    // Remembered before saving, so after a failed save the next dialog still starts in the folder
    // just chosen.
    folder_->Used(path);
    QString error;
    if (SaveResultsFile(*record, path, &error)) return;
    QMessageBox::warning(&window_, QStringLiteral("Save results"),
                         QStringLiteral("Could not write %1: %2.").arg(path, error));
}

void TResultsMenu::SpeedChartClick() {
    const RunRecord* record = window_.LastRecord();
    if (!record || Running) return;
    ShowInSpeedChart(*record);
}

void TResultsMenu::ShowInSpeedChart(const RunRecord& record) {
    // Owned by the main window: a window of its own, closed and reopened as the same.
    if (!speedChart_) {
        speedChart_ = new TfmSpeedChart(&window_, folder_);
        // Connected once, with the creation; outside this branch each opening would add another
        // connection.
        connect(&window_, &TfmMain::RunningChanged, speedChart_, &TfmSpeedChart::SetRunGoing);
    }
    // The chart keeps a copy, so a later run cannot change the record under it.
    speedChart_->ShowRecord(record);
    speedChart_->show();
    speedChart_->raise();
    speedChart_->activateWindow();
}

void TResultsMenu::DriveProfileClick() {
    if (Running) return;
    // Owned by the main window, as the chart is: closed and reopened as the same. It keeps a
    // chart of its own.
    if (!driveProfile_) driveProfile_ = new TfmDriveProfile(window_, folder_);
    driveProfile_->show();
    driveProfile_->raise();
    driveProfile_->activateWindow();
}

void TResultsMenu::RunRecorded() {
    // KeepRecord sends this signal before ShowIdle clears Running, so a check of Running here
    // would miss completed runs. A closed chart is updated too, and one not yet opened is not
    // created.
    if (speedChart_ && window_.LastRecord()) speedChart_->ShowRecord(*window_.LastRecord());
}
