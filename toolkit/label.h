#pragma once
// TLabel: static text; OnClick on a left click on it.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QLabel>

class TLabel : public TControl<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TLabel(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

signals:
    void OnClick(TObject* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
