#pragma once
// TCSpinButton: an up arrow over a down arrow. A click fires once, on release over the arrow
// pressed. Holding an arrow repeats its event 400 ms after the press, then every 100 ms while the
// pointer stays on it, and once more on release over it. The arrows never take the focus.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QWidget>

class QToolButton;

class TCSpinButton : public TControl<QWidget> {
    Q_OBJECT

public:
    explicit TCSpinButton(QWidget* parent);
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

signals:
    void OnUpClick(TObject* sender);
    void OnDownClick(TObject* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};
