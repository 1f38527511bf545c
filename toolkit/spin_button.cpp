/*
 * Stacks two auto-repeating tool buttons and passes each of their clicks through DispatchEvent as
 * a signal with the spin button as sender.
 */
#include "toolkit/spin_button.h"

#include "toolkit/dispatch.h"

#include <QToolButton>

namespace {

QToolButton* NewArrow(Qt::ArrowType arrow, QWidget* parent) {
    // The parent owns the arrow and deletes it.
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    // Qt repeats clicked while held over the button, pauses off it, and clicks on release.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    return button;
}

} // namespace

TCSpinButton::TCSpinButton(QWidget* parent)
    : TControl<QWidget>(parent), up_(NewArrow(Qt::UpArrow, this)),
      down_(NewArrow(Qt::DownArrow, this)) {
    setFocusPolicy(Qt::NoFocus);
    connect(up_, &QAbstractButton::clicked, this,
            [this] { DispatchEvent([this] { emit OnUpClick(this); }); });
    connect(down_, &QAbstractButton::clicked, this,
            [this] { DispatchEvent([this] { emit OnDownClick(this); }); });
}

void TCSpinButton::resizeEvent(QResizeEvent*) {
    // The down arrow takes the remainder, so an odd height leaves no gap: 25 pixels split into 12
    // above and 13 below.
    const int upHeight = height() / 2;
    up_->setGeometry(0, 0, width(), upHeight);
    down_->setGeometry(0, upHeight, width(), height() - upHeight);
}
