#include "toolkit/label.h"

#include "toolkit/dispatch.h"

#include <QMouseEvent>

TLabel::TLabel(QWidget* parent) : TControl<QLabel>(parent) {}

void TLabel::SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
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
    pressed_ = false;
    if (click) DispatchEvent([this] { emit OnClick(this); });
}
