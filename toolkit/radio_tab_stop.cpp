/*
 * Picks one button of a set to take StrongFocus and leaves the rest on ClickFocus; callers run it
 * again after a check changes.
 */
#include "toolkit/radio_tab_stop.h"

#include <QRadioButton>
#include <algorithm>

void UpdateRadioTabStops(const QList<QAbstractButton*>& radios) {
    const auto checked = std::find_if(radios.cbegin(), radios.cend(),
                                      [](const QAbstractButton* b) { return b->isChecked(); });
    // An empty list gives null here, and the loop below then has nothing to do.
    const QAbstractButton* tabStop =
        checked != radios.cend() ? *checked : (radios.isEmpty() ? nullptr : radios.first());
    for (QAbstractButton* radio : radios)
        radio->setFocusPolicy(radio == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void UpdateRadioTabStops(QWidget* parent) {
    if (parent == nullptr) return;
    // A button whose auto-exclusivity is lifted, as in TRadioButton::InitChecked, is left out
    // until the next call.
    QList<QAbstractButton*> radios;
    for (QRadioButton* radio : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (radio->autoExclusive()) radios.append(radio);
    UpdateRadioTabStops(radios);
}
