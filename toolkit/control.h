#pragma once
// What every control of a window adds to its Qt widget: the hint with its ShowHint switch,
// position in pixels, the focus rule and an immediate repaint.

#include "toolkit/exception.h"

#include <QEvent>
#include <QWidget>

// Gives the control the keyboard focus. A disabled or invisible control cannot take it: unless it
// already is its window's active control, that raises
// Exception "Cannot focus a disabled or invisible window".
void SetFocusChecked(QWidget* control);

template <class QtBase> class TControl : public QtBase {
public:
    using QtBase::QtBase;

    QString Hint() const { return this->toolTip(); }
    void SetHint(const QString& hint) { this->setToolTip(hint); }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }

    bool Enabled() const { return this->isEnabled(); }
    // Disabling the control that has the focus leaves the window with no focused control.
    void SetEnabled(bool enabled) {
        if (!enabled && this->hasFocus()) this->clearFocus();
        this->setEnabled(enabled);
    }
    bool Visible() const { return this->isVisibleTo(this->parentWidget()); }
    void SetVisible(bool visible) { this->setVisible(visible); }

    int Left() const { return this->x(); }
    void SetLeft(int left) { this->move(left, this->y()); }
    int Top() const { return this->y(); }
    void SetTop(int top) { this->move(this->x(), top); }
    int Width() const { return this->width(); }
    void SetWidth(int width) { this->resize(width, this->height()); }
    void SetBounds(int left, int top, int width, int height) {
        this->setGeometry(left, top, width, height);
    }

    void SetFocus() { SetFocusChecked(this); }
    // Paints whatever waits to be painted now, without the message queue.
    void Update() { this->repaint(); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip && (!showHint_ || this->toolTip().isEmpty())) {
            e->ignore();
            return true;
        }
        return QtBase::event(e);
    }

private:
    bool showHint_ = true;
};
