/*
 * Turns Qt's clicked signal into OnClick, sent through DispatchEvent with the button as sender.
 */
#include "toolkit/button.h"

#include "toolkit/dispatch.h"

TButton::TButton(QWidget* parent) : TControl<QPushButton>(parent) {
    connect(this, &QAbstractButton::clicked, this,
            [this] { DispatchEvent([this] { emit OnClick(this); }); });
}

void TButton::SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
}
