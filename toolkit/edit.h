#pragma once
// TEdit: a one-line text field; the result fields are read-only and no tab stop.

#include "toolkit/control.h"

#include <QLineEdit>

class TEdit : public TControl<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TEdit(QWidget* parent);
    QString Text() const { return text(); }
    void SetText(const QString& text);
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void SetTabStop(bool tabStop);
};
