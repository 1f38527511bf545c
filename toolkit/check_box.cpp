/*
 * Maps three states onto Qt's check states and raises OnClick by two separate paths. A user's
 * click runs nextCheckState and then clicked, while SetState emits OnClick itself, since Qt sends
 * no clicked for a change made in code.
 */
#include "toolkit/check_box.h"

#include "toolkit/dispatch.h"

namespace {

Qt::CheckState ToQt(TCheckBoxState state) {
    switch (state) {
    case cbChecked:
        return Qt::Checked;
    case cbGrayed:
        return Qt::PartiallyChecked;
    case cbUnchecked:
        break;
    }
    return Qt::Unchecked;
}

} // namespace

TCheckBox::TCheckBox(QWidget* parent) : TControl<QCheckBox>(parent) {
    setTristate(true);
    // A click always changes the state (see nextCheckState).
    connect(this, &QAbstractButton::clicked, this,
            [this] { DispatchEvent([this] { emit OnClick(this); }); });
}

void TCheckBox::SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
}

TCheckBoxState TCheckBox::State() const {
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    case Qt::Unchecked:
        break;
    }
    return cbUnchecked;
}

void TCheckBox::SetState(TCheckBoxState state) {
    // Writing the current state fires nothing.
    if (state == State()) return;
    setCheckState(ToQt(state));
    emit OnClick(this);
}

// Qt calls this before it emits clicked, so OnClick handlers already read the new state.
void TCheckBox::nextCheckState() {
    // The user never produces the grayed state; from it a click checks.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
