/*
 * Captures window and control on construction and restores them on destruction; each QPointer
 * turns null if its widget is deleted meanwhile.
 */
#include "toolkit/focus_keeper.h"

#include <QApplication>

FocusKeeper::FocusKeeper()
    : window_(QApplication::activeWindow()), control_(QApplication::focusWidget()) {}

FocusKeeper::~FocusKeeper() {
    if (!window_ || !window_->isVisible()) return;
    window_->activateWindow();
    if (control_ && control_->window() == window_) control_->setFocus(Qt::ActiveWindowFocusReason);
}
