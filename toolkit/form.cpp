#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/dispatch.h"
#include "toolkit/focus_keeper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

TForm::TForm(QWidget* owner) : TControl<QDialog>(owner) {}

void TForm::SetClientSize(int widthPx, int heightPx) {
    setFixedSize(widthPx, heightPx);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyBorderStyle();
}

void TForm::BecomeMainWindow(const QString& iconText) {
    mainWindow_ = true;
    ApplyBorderStyle();
    setWindowIconText(iconText);
}

void TForm::ApplyBorderStyle() {
    const Qt::WindowFlags frame =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    const bool wasVisible = isVisible();
    if (borderStyle_ == bsToolWindow) {
        setWindowFlags(Qt::Tool | frame);
    } else {
        // A dialog is announced as transient for a hidden window of the application, and taskbars
        // and window switchers leave such dialogs out: the main window is a plain one.
        setWindowFlags((mainWindow_ ? Qt::Window : Qt::Dialog) | Qt::WindowSystemMenuHint | frame);
    }
    // New window flags hide a shown window.
    if (wasVisible) show();
}

int TForm::ShowModal() {
    const FocusKeeper focusKeeper;
    OwnByActiveWindow();
    return exec();
}

void TForm::OwnByActiveWindow() {
    if (parentWidget() != nullptr) return;
    // As a message box: the active window, else (no window of the program is active, as when a
    // box has just closed) the application's main form.
    QWidget* owner = QApplication::activeWindow();
    if (owner == nullptr && Application != nullptr) owner = Application->MainForm();
    if (owner == nullptr || owner == this) return;
    // Without an owner the desktop would take the form for a window of the application's hidden
    // leader window rather than of the window it was opened over.
    winId();
    if (QWindow* ownerWindow = owner->window()->windowHandle())
        windowHandle()->setTransientParent(ownerWindow);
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
