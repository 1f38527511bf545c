#pragma once
// TGroupBox: a captioned frame. Disabling it blocks input to the controls inside and leaves their
// own Enabled values alone.

#include "toolkit/control.h"

#include <QGroupBox>

class TGroupBox : public TControl<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TGroupBox(QWidget* parent);
    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }
};
