#include "toolkit/control.h"

void SetFocusChecked(QWidget* control) {
    // Asking again for the control that already has the window's focus is harmless.
    const bool alreadyActive = control->window()->focusWidget() == control;
    if (!control->isEnabled() || !control->isVisible()) {
        if (alreadyActive) return;
        throw Exception(QStringLiteral("Cannot focus a disabled or invisible window"));
    }
    control->setFocus(Qt::OtherFocusReason);
}
