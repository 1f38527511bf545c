#pragma once
// The toolkit's colour values used by the windows.

#include <QColor>

QColor clWindow();      // background of edit fields
QColor clWindowText();  // text
QColor clBtnFace();     // face of buttons and dialogs
QColor clHotLight();    // hot-track colour
QColor clWindowFrame(); // thin frames
inline QColor clNavy() {
    return QColor(0, 0, 128);
}
inline QColor clTeal() {
    return QColor(0, 128, 128);
}
