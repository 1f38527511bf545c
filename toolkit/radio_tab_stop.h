#pragma once
// Tab enters a set of radio buttons at its checked one: only that button is a tab stop (the
// first one while none is checked); the others still take the focus by a click or an arrow key.

#include <QList>

class QAbstractButton;
class QWidget;

void UpdateRadioTabStops(const QList<QAbstractButton*>& radios);
// The auto-exclusive radio buttons that are direct children of parent.
void UpdateRadioTabStops(QWidget* parent);
