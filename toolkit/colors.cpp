/*
 * Looks colours up in the application palette at each call, so callers that fetch them again
 * follow a palette change.
 */
#include "toolkit/colors.h"

#include <QApplication>
#include <QPalette>

QColor clWindow() {
    return QApplication::palette().color(QPalette::Base);
}
QColor clWindowText() {
    return QApplication::palette().color(QPalette::WindowText);
}
QColor clBtnFace() {
    return QApplication::palette().color(QPalette::Button);
}
QColor clHotLight() {
    return QApplication::palette().color(QPalette::Link);
}
// Shares its palette role with clWindowText.
QColor clWindowFrame() {
    return QApplication::palette().color(QPalette::WindowText);
}
