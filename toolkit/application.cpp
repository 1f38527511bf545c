#include "toolkit/application.h"

#include "platform/termination_signals.h"
#include "toolkit/focus_keeper.h"
#include "toolkit/window_fonts.h"

#include <QMessageBox>
#include <QSessionManager>

TApplication* Application = nullptr;

namespace {

QMessageBox::Icon IconFor(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), terminationSignals_(new TerminationSignals(this)) {
    Application = this;
    title_ = applicationName();
    UseWindowFonts();
    connect(this, &QGuiApplication::commitDataRequest, this, &TApplication::CommitDataRequest);
    connect(terminationSignals_, &TerminationSignals::Received, this, &TApplication::EndRequested);
    endRetry_.setInterval(100);
    connect(&endRetry_, &QTimer::timeout, this, &TApplication::EndRequested);
}

TApplication::~TApplication() {
    // The forms go while the application still works, newest first.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const QString& title) {
    // Kept to ourselves: given to Qt as the display name, it would be appended to every window
    // title that does not already end with it ("Varnel v2.10 \u2014 Varnel").
    title_ = title;
    // The text of the taskbar entry, which is the main form's.
    if (mainForm_) mainForm_->setWindowIconText(title_);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    if (!mainForm_) {
        mainForm_ = form.get();
        mainForm_->BecomeMainWindow(title_);
    }
    forms_.push_back(std::move(form));
}

void TApplication::Run() {
    if (!mainForm_) return;
    // A dialog closes by hiding, which does not always count as the last window closing.
    const auto quitConnection =
        connect(mainForm_, &QDialog::finished, this, &QCoreApplication::quit);
    mainForm_->show();
    mainForm_->raise();
    mainForm_->activateWindow();
    exec();
    disconnect(quitConnection);
    // Qt may have posted a quit of its own for the last window; it must not end a later loop.
    removePostedEvents(this, QEvent::Quit);
}

void TApplication::ProcessMessages() {
    processEvents(QEventLoop::AllEvents);
}

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags,
                             const QString& detail) {
    QWidget* parent = activeWindow();
    if (!parent) parent = mainForm_;
    const FocusKeeper focusKeeper;
    const bool yesNo = (flags & 0x0F) == MB_YESNO;
    QMessageBox box(IconFor(flags), caption, text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) box.setInformativeText(detail);
    if (yesNo) {
        // The first button is the default, as on the system the names come from; closing the
        // box otherwise answers No.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    box.exec();
    if (!yesNo) return IDOK;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
}

QString TApplication::ExeName() const {
    return applicationFilePath();
}

void TApplication::ShowException(const Exception& exception) {
    QString message = exception.Message();
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
    MessageBox(message, Title(), MB_ICONERROR);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& exception) {
        ShowException(exception);
        return true;
    }
}

void TApplication::CommitDataRequest(QSessionManager& manager) {
    if (!mainForm_ || !manager.allowsInteraction()) return;
    const bool canClose = mainForm_->CloseQuery();
    manager.release();
    if (!canClose) manager.cancel();
}

void TApplication::EndRequested() {
    if (mainForm_ && mainForm_->isVisible() && !mainForm_->close()) {
        endRetry_.start();
        return;
    }
    endRetry_.stop();
    quit();
}
