#pragma once
// TMaskEdit with the mask "09999;0;_": one required digit and four optional ones; nothing but
// digits can be typed, and at most five, also after the program has written a longer number. Text
// written by the program is shown whole, followed by a "_" for each empty position. Text reads back
// with the trailing "_" removed and any "_" inside turned into a blank. Leaving a changed field
// whose first position is blank beeps, keeps the focus and raises "Invalid input value.  Use escape
// key to abandon changes"; Escape undoes the user's changes.

#include "toolkit/control.h"

#include <QLineEdit>

class TMaskEdit : public TControl<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TMaskEdit(QWidget* parent);
    QString Text() const;
    void SetText(const QString& text);
    // What the field shows, "_" included.
    QString DisplayText() const { return displayText(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class LongNumberValidator;
    void ApplyMask(int positions);
    void ReturnToMask();
    void RejectExit();
    QString undoText_;       // what Escape brings back
    bool rejecting_ = false; // an invalid exit is being turned back
    bool returning_ = false; // the focus comes back after an invalid exit
    bool writing_ = false;   // the program writes the text
    int longLength_ = 0;     // length of the text shown, for the validator of long numbers
    LongNumberValidator* longValidator_;
};
