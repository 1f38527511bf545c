/*
 * Adapts QLineEdit; text equal to the current one is not rewritten, so the cursor stays put.
 */
#include "toolkit/edit.h"

TEdit::TEdit(QWidget* parent) : TControl<QLineEdit>(parent) {}

void TEdit::SetText(const QString& text) {
    if (text != this->text()) setText(text);
}

void TEdit::SetTabStop(bool tabStop) {
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}
