#pragma once
// TApplication: the toolkit's application object. Owns the forms it creates; the first one is the
// main form, and closing it ends Run. Exceptions that escape event handlers are shown by
// ShowException and the program carries on.

#include "toolkit/exception.h"
#include "toolkit/form.h"

#include <QApplication>
#include <QTimer>
#include <memory>
#include <vector>

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class TerminationSignals;

class TApplication : public QApplication {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize();
    QString Title() const { return title_; }
    void SetTitle(const QString& title);

    template <class FormClass> void CreateForm(FormClass*& reference) {
        auto form = std::make_unique<FormClass>(nullptr);
        reference = form.get();
        AdoptForm(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and handles messages until it has closed.
    void Run();
    // Dispatches every waiting message and returns as soon as none is left; never waits.
    void ProcessMessages();
    // A modal box owned by the active window: text, caption, flags (MB_OK or MB_YESNO, and
    // MB_ICONWARNING, MB_ICONERROR or MB_ICONQUESTION) and an optional detail line under the
    // text. Returns IDOK, or IDYES or IDNO (also for a box closed without an answer).
    int MessageBox(const QString& text, const QString& caption, unsigned flags,
                   const QString& detail = QString());
    // The full path of the program's own file.
    QString ExeName() const;
    // The error box: the message with a full stop appended when its last character sorts after
    // ".", the title as caption and the error icon.
    void ShowException(const Exception& exception);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void AdoptForm(std::unique_ptr<TForm> form);
    void CommitDataRequest(QSessionManager& manager);
    // SIGINT, SIGTERM or SIGHUP: closed as the main form's close box would close it, so that a
    // run in progress stops and cleans up first; asked again until the form agrees.
    void EndRequested();
    QString title_;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    TerminationSignals* terminationSignals_;
    QTimer endRetry_;
};

// The one application object, while it exists (as qApp is Qt's).
extern TApplication* Application;
