#pragma once
// The drive profile window on the real main window, opened from the results menu as a user opens
// it, with the parts a test reads and the gestures it makes.

#include "app/drive_profile_window.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <vector>

inline constexpr int kSmallProfileMB = 64;
inline constexpr double kShortFigureSeconds = 0.2;
// Long enough that a profile is surely in its first figure when the test acts.
inline constexpr double kLongFigureSeconds = 60;
inline constexpr int kGenerousMs = 60000;

class DriveProfileTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        QGuiApplication::clipboard()->clear();
    }

    // The results menu on the message list, as the right mouse button opens it.
    QAction* MenuEntry(const QString& text) {
        QWidget* receiver = W().cMsg->viewport();
        const QPoint at = receiver->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
        QApplication::sendEvent(receiver, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return nullptr;
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text) found = action;
        menu->close();
        return found;
    }

    TfmDriveProfile* OpenProfile() {
        QAction* entry = MenuEntry("Drive profile…");
        if (!entry || !entry->isEnabled()) return nullptr;
        entry->trigger();
        return W().findChild<TfmDriveProfile*>("fmDriveProfile");
    }

    template <typename T> T* Part(TfmDriveProfile& profile, const char* name) {
        T* part = profile.findChild<T*>(name);
        EXPECT_NE(part, nullptr) << name;
        return part;
    }

    void SetProfile(TfmDriveProfile& profile, int sizeMB, double figureSeconds) {
        Part<QSpinBox>(profile, "cProfileSize")->setValue(sizeMB);
        Part<QDoubleSpinBox>(profile, "cFigureSeconds")->setValue(figureSeconds);
    }

    // Types a size into the field as a user does: its number selected, then the digits.
    void TypeSize(TfmDriveProfile& profile, const QString& digits) {
        auto* size = Part<QSpinBox>(profile, "cProfileSize");
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, digits);
    }

    void ClickStart(TfmDriveProfile& profile) {
        QTest::mouseClick(Part<QPushButton>(profile, "cStart"), Qt::LeftButton);
    }

    // Waits until the profile measures its first figure, with its test file written in full.
    bool WaitForFirstFigure(TfmDriveProfile& profile) {
        auto* progress = Part<QProgressBar>(profile, "cProgress");
        return QTest::qWaitFor([&] { return progress->format().contains("(1 of 8)"); },
                               kGenerousMs);
    }

    bool WaitUntilIdle(TfmDriveProfile& profile) {
        return QTest::qWaitFor([&] { return !profile.Profiling(); }, kGenerousMs);
    }

    // The main window's controls the profile shares with it, and Run.
    std::vector<QWidget*> SharedControls() {
        return {W().cOk, W().cTestMbs, W().cSpinFileSize, W().cPath};
    }
};
