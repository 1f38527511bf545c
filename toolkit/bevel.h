#pragma once
// TBevel: a line along the top edge, raised (light over shadow) or lowered (shadow over light);
// paints nothing else and takes no focus.

#include "toolkit/control.h"

#include <QWidget>

enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl<QWidget> {
    Q_OBJECT

public:
    explicit TBevel(QWidget* parent);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelStyle style_ = bsLowered;
};
