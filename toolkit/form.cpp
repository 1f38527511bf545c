#include "toolkit/form.h"

#include "toolkit/dispatch.h"
#include "toolkit/focus_keeper.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TForm::TForm(QWidget* owner) : TControl<QDialog>(owner) {}

void TForm::SetClientSize(int widthPx, int heightPx) {
    setFixedSize(widthPx, heightPx);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    const Qt::WindowFlags frame =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    const bool wasVisible = isVisible();
    if (style == bsToolWindow)
        setWindowFlags(Qt::Tool | frame);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | frame);
    // New window flags hide a shown window.
    if (wasVisible) show();
}

int TForm::ShowModal() {
    const FocusKeeper focusKeeper;
    return exec();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    bool answered = false;
    DispatchEvent([&] {
        emit OnCloseQuery(this, canClose);
        answered = true;
    });
    // A handler that failed has not agreed.
    return answered && canClose;
}

void TForm::FinishCreate() {
    DispatchEvent([this] { emit OnCreate(this); });
}

bool TForm::event(QEvent* event) {
    const bool handled = TControl<QDialog>::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        DispatchEvent([this] { emit OnActivate(this); });
    }
    return handled;
}

void TForm::showEvent(QShowEvent* event) {
    if (centreOnShow_) {
        centreOnShow_ = false;
        QRect frame = frameGeometry();
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        move(frame.topLeft());
    }
    TControl<QDialog>::showEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    if (CloseQuery())
        TControl<QDialog>::closeEvent(event);
    else
        event->ignore();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape; a form closes only when asked to.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    TControl<QDialog>::keyPressEvent(event);
}
