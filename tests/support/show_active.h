#pragma once
// Shows a window and waits until it is the active one, as a user would find it.

#include <QTest>
#include <QWidget>

inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}
