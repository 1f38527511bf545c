#pragma once
// TSpeedButton: a flat button that never takes the focus. With a GroupIndex other than 0 and
// AllowAllUp, alone in its group, each click flips Down and then fires OnClick. Down written in
// code fires nothing; with GroupIndex 0 a button never stays down.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QToolButton>

class TSpeedButton : public TControl<QToolButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TSpeedButton(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool Down() const;
    void SetDown(bool down);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int groupIndex);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allowAllUp);
    void SetFlat(bool flat) { setAutoRaise(flat); }

signals:
    void OnClick(TObject* sender);

private:
    void UpdateToggling();
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};
