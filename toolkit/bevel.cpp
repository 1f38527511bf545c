/*
 * Paints two one-pixel rows in palette colours read afresh at each paint, so a new palette needs
 * no extra handling; SetStyle only schedules the repaint.
 */
#include "toolkit/bevel.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent) : TControl<QWidget>(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*) {
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    QPainter painter(this);
    painter.fillRect(0, 0, width(), 1, style_ == bsRaised ? light : shadow);
    painter.fillRect(0, 1, width(), 1, style_ == bsRaised ? shadow : light);
}
