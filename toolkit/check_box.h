#pragma once
// TCheckBox: three states. Checked reads true only in cbChecked. A click turns cbUnchecked into
// cbChecked, cbChecked into cbUnchecked and cbGrayed into cbChecked; every change of state fires
// OnClick.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QCheckBox>

enum TCheckBoxState { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

class TCheckBox : public TControl<QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int State READ StateValue WRITE SetStateValue)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TCheckBox(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    bool Checked() const { return State() == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    int StateValue() const { return State(); }
    void SetStateValue(int state) { SetState(static_cast<TCheckBoxState>(state)); }

signals:
    void OnClick(TObject* sender);

protected:
    // A press anywhere in the control's rectangle counts, not only on the mark and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override;
};
