#pragma once
// TRadioButton: checking it, by a click or by writing Checked true, unchecks the radio buttons
// with the same parent and fires OnClick; one that already is checked fires nothing. Writing
// false unchecks it and fires nothing. InitChecked loads the description and fires nothing.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QRadioButton>

class TRadioButton : public TControl<QRadioButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TRadioButton(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    void InitChecked(bool checked);

signals:
    void OnClick(TObject* sender);

protected:
    // A press anywhere in the control's rectangle counts, not only on the mark and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool loading_ = false;
};
