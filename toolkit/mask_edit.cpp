#include "toolkit/mask_edit.h"

#include "toolkit/application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kPositions = 5;
constexpr QChar kBlank = u'_';

} // namespace

TMaskEdit::TMaskEdit(QWidget* parent) : TControl<QLineEdit>(parent) {
    ApplyMask(kPositions);
    undoText_ = displayText();
}

QString TMaskEdit::Text() const {
    // Qt's text() drops every blank; only the trailing ones go, inner ones read as spaces.
    QString shown = displayText();
    while (shown.endsWith(kBlank))
        shown.chop(1);
    return shown.replace(kBlank, QLatin1Char(' '));
}

void TMaskEdit::SetText(const QString& text) {
    // A longer number than the mask holds is shown whole rather than cut.
    ApplyMask(std::max(kPositions, static_cast<int>(text.size())));
    setText(text);
    undoText_ = displayText();
}

void TMaskEdit::ApplyMask(int positions) {
    // Qt's "9" is a required digit and "0" an optional one.
    const QString mask =
        QLatin1Char('9') + QString(positions - 1, QLatin1Char('0')) + QLatin1Char(';') + kBlank;
    if (inputMask() != mask) setInputMask(mask);
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    // Coming back from another window or after an invalid exit keeps the text to undo to.
    const Qt::FocusReason reason = event->reason();
    if (!returning_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        undoText_ = displayText();
    TControl<QLineEdit>::focusInEvent(event);
}

void TMaskEdit::focusOutEvent(QFocusEvent* event) {
    TControl<QLineEdit>::focusOutEvent(event);
    // Only a move to another control of the window is an exit, not a switch of windows.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (rejecting_ || !isModified() || hasAcceptableInput()) return;
    // Turned back once Qt has finished moving the focus away.
    rejecting_ = true;
    QTimer::singleShot(0, this, &TMaskEdit::RejectExit);
}

void TMaskEdit::RejectExit() {
    rejecting_ = false;
    if (!isEnabled() || !isVisible()) return;
    returning_ = true;
    setFocus(Qt::OtherFocusReason);
    returning_ = false;
    setCursorPosition(0);
    QApplication::beep();
    Application->ShowException(
        Exception(QStringLiteral("Invalid input value.  Use escape key to abandon changes")));
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (isModified()) setText(undoText_);
        // Consumed: the window does not see it.
        event->accept();
        return;
    }
    TControl<QLineEdit>::keyPressEvent(event);
}
