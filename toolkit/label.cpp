/*
 * Caption, alignment, auto-size and font changes all end in AdjustBounds, which refits the label
 * to its size hint. Clicks are tracked separately: a left press sets a flag, and the release reads
 * and clears it before OnClick is emitted through DispatchEvent.
 */
#include "toolkit/label.h"

#include "toolkit/dispatch.h"

#include <QMouseEvent>

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) {}

void TLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetAlignment(Qt::Alignment alignment) {
    setAlignment(alignment);
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!autoSize_) return;
    const QSize textSize = sizeHint();
    const QRect old = geometry();
    // Old right edge minus new width: x 100, width 50 and a text 70 wide give left 80, so the edge
    // stays at 150.
    const int left =
        (alignment() & Qt::AlignRight) ? old.x() + old.width() - textSize.width() : old.x();
    setGeometry(left, old.y(), textSize.width(), textSize.height());
}

void TLabel::changeEvent(QEvent* event) {
    TControl<QLabel>::changeEvent(event);
    if (event->type() == QEvent::FontChange) AdjustBounds();
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    TControl<QLabel>::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        // Accepted, so that the release comes back to this label.
        event->accept();
    }
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    TControl<QLabel>::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    // Cleared before the handler runs, so an event loop nested in it finds no stale press.
    pressed_ = false;
    if (click) DispatchEvent([this] { emit OnClick(this); });
}
