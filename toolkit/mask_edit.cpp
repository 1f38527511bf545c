#include "toolkit/mask_edit.h"

#include "toolkit/application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

namespace {

constexpr int kPositions = 5;
constexpr QChar kBlank = u'_';

} // namespace

// Guards a number longer than the mask: only digits, and no edit that leaves more than five of
// them unless it shortens the text (deleting is always allowed, as in a length-limited field).
class TMaskEdit::LongNumberValidator : public QValidator {
public:
    explicit LongNumberValidator(TMaskEdit* field) : QValidator(field), field_(field) {}
    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (!c.isDigit() || c.unicode() > 0x7F) return Invalid;
        if (!field_->writing_ && input.size() > kPositions && input.size() >= field_->longLength_)
            return Invalid;
        return input.isEmpty() ? Intermediate : Acceptable;
    }

private:
    TMaskEdit* field_;
};

TMaskEdit::TMaskEdit(QWidget* parent)
    : TControl<QLineEdit>(parent), longValidator_(new LongNumberValidator(this)) {
    ApplyMask(kPositions);
    undoText_ = displayText();
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { longLength_ = static_cast<int>(text.size()); });
    // Once the user has shortened a long number to what the mask holds, the mask returns; after
    // the edit, since Qt is still inside it when it reports it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (inputMask().isEmpty() && text.size() <= kPositions)
            QTimer::singleShot(0, this, &TMaskEdit::ReturnToMask);
    });
}

QString TMaskEdit::Text() const {
    // Qt's text() drops every blank; only the trailing ones go, inner ones read as spaces.
    QString shown = displayText();
    while (shown.endsWith(kBlank))
        shown.chop(1);
    return shown.replace(kBlank, QLatin1Char(' '));
}

void TMaskEdit::SetText(const QString& text) {
    writing_ = true;
    if (text.size() <= kPositions) {
        ApplyMask(kPositions);
    } else {
        // A longer number than the mask holds is shown whole rather than cut; the typing limit
        // of five digits stays with the validator.
        setInputMask(QString());
        setValidator(longValidator_);
    }
    setText(text);
    writing_ = false;
    undoText_ = displayText();
}

void TMaskEdit::ApplyMask(int positions) {
    setValidator(nullptr);
    // Qt's "9" is a required digit and "0" an optional one.
    const QString mask =
        QLatin1Char('9') + QString(positions - 1, QLatin1Char('0')) + QLatin1Char(';') + kBlank;
    if (inputMask() != mask) setInputMask(mask);
}

void TMaskEdit::ReturnToMask() {
    const QString digits = text();
    if (!inputMask().isEmpty() || digits.size() > kPositions) return;
    const int cursor = cursorPosition();
    const bool modified = isModified();
    ApplyMask(kPositions);
    setText(digits);
    setModified(modified);
    setCursorPosition(cursor);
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
        if (isModified()) {
            if (undoText_.size() > kPositions) {
                SetText(undoText_);
            } else {
                ApplyMask(kPositions);
                setText(undoText_);
            }
        }
        // Consumed: the window does not see it.
        event->accept();
        return;
    }
    TControl<QLineEdit>::keyPressEvent(event);
}
