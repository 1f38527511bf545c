#pragma once
// TForm: a window of the program. OnCreate fires once after the subclass's constructor body
// (call FinishCreate at its end); OnActivate fires when the window is activated for the first
// time; OnCloseQuery asks on every close request and may refuse it. Escape does not close a form.
// The application's main form is an ordinary top-level window; the other forms are dialogs or
// tool windows, as their border style says.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QDialog>

enum TFormBorderStyle { bsDialog, bsToolWindow };

class TForm : public TControl<QDialog> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TForm(QWidget* owner = nullptr);
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetClientSize(int widthPx, int heightPx);
    void SetBorderStyle(TFormBorderStyle style);
    // Makes this form the program's own top-level window, the one that taskbars and window
    // switchers list, with the text they show for it. Its frame stays as its border style says.
    void BecomeMainWindow(const QString& iconText);
    // Centred on the screen when shown.
    void SetPositionScreenCenter() { centreOnShow_ = true; }
    // Shows the form modal over the active window (else the main form) and returns when it is
    // closed.
    int ShowModal();
    QWidget* ActiveControl() const { return focusWidget(); }
    // Asks OnCloseQuery; true when the window may close.
    bool CloseQuery();

signals:
    void OnCreate(TObject* sender);
    void OnActivate(TObject* sender);
    void OnCloseQuery(TObject* sender, bool& canClose);

protected:
    // Fires OnCreate; the subclass calls it at the end of its constructor body.
    void FinishCreate();
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyBorderStyle();
    // A form without a Qt parent stands for the window it is shown over, as message boxes do.
    void OwnByActiveWindow();

    TFormBorderStyle borderStyle_ = bsDialog;
    bool mainWindow_ = false;
    bool centreOnShow_ = false;
    bool activated_ = false;
};
