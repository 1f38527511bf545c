#pragma once
// TButton: a push button. OnClick on a click, on Space while focused, on Alt with the letter after
// "&" in its caption, and, as the window's default button, on Enter.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QPushButton>

class TButton : public TControl<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Default READ isDefault WRITE setDefault)

public:
    explicit TButton(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

signals:
    void OnClick(TObject* sender);
};
