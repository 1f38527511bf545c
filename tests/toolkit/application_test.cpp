/*
 * Checks the global Application object against a running Qt event loop: its title, the message
 * boxes it shows, where an exception thrown in a handler ends up, and the run of the main form. A
 * ModalBoxWatcher is set up before a box is raised, because MessageBox and ShowException block
 * until the box is answered; the test then reads what was shown from Boxes(). The title is shared
 * by the whole process and is not put back, so a test that compares a box title sets it first.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/form.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Application, IsTheGlobalApplicationObject) {
    // Fatal on failure, since the lines below dereference the pointer.
    ASSERT_NE(Application, nullptr);
    EXPECT_EQ(Application, qApp);
    EXPECT_EQ(Application->ExeName(), QCoreApplication::applicationFilePath());
    EXPECT_FALSE(Application->ExeName().isEmpty());
}

// Qt appends a display name given to it to every window title on the desktop; the title stays
// the program's own, so a window titled "Varnel v2.10" is shown exactly so.
TEST(Application, TitleIsNotGivenToQtAsTheDisplayName) {
    const QString before = QGuiApplication::applicationDisplayName();
    Application->SetTitle(QStringLiteral("Varnel test"));
    EXPECT_EQ(Application->Title(), QStringLiteral("Varnel test"));
    // Read by name through the meta-object as well, so Title has to stay a declared Qt property
    // and not just a getter.
    EXPECT_EQ(Application->property("Title").toString(), QStringLiteral("Varnel test"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), before);
    // With no display name set, Qt falls back to the application name, so equality here shows that
    // nobody has set one.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

TEST(Application, ShowExceptionEndsTheMessageWithAFullStopUnderTheTitle) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // In these rows a full stop is added only after a letter or digit: "1/2" becomes "1/2.", while
    // a closing bracket, a space or other punctuation at the end leaves the message as it is. The
    // empty message stays empty and does not turn into a lone full stop.
    const Case cases[] = {
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"Really!", "Really!"},
        {"1/2", "1/2."},
        {"Trailing ", "Trailing "},
        {"(none)", "(none)"},
        {"", ""},
    };
    Application->SetTitle(QStringLiteral("Varnel"));
    ModalBoxWatcher watcher;
    for (const Case& c : cases)
        Application->ShowException(Exception(QString::fromLatin1(c.message)));

    // The boxes are matched to the cases by index, so a missing one must stop the test before the
    // loop reads past the end.
    ASSERT_EQ(watcher.Boxes().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].message);
        const ModalBoxWatcher::Box& box = watcher.Boxes()[i];
        EXPECT_EQ(box.text, QString::fromLatin1(cases[i].shown));
        EXPECT_EQ(box.title, QStringLiteral("Varnel"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.objectName, QStringLiteral("MessageBox"));
    }
}

TEST(Application, MessageBoxShowsTextCaptionIconAndDetail) {
    struct Case {
        unsigned flags;
        QMessageBox::Icon icon;
        const char* caption;
        const char* detail;
    };
    // MB_OK alone carries no icon and expects NoIcon. The two icon rows name no button flag, yet
    // still have to offer OK and return IDOK.
    const Case cases[] = {
        {MB_OK, QMessageBox::NoIcon, "Note", ""},
        {MB_ICONWARNING, QMessageBox::Warning, "Warning", "Details below"},
        {MB_ICONERROR, QMessageBox::Critical, "", ""},
    };
    ModalBoxWatcher watcher;
    for (const Case& c : cases) {
        // The text holds a tag and an ampersand on purpose: it must arrive in the box character
        // for character, neither stripped nor escaped.
        EXPECT_EQ(Application->MessageBox(QStringLiteral("<b>Text</b> & more"),
                                          QString::fromLatin1(c.caption), c.flags,
                                          QString::fromLatin1(c.detail)),
                  IDOK);
    }
    ASSERT_EQ(watcher.Boxes().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const ModalBoxWatcher::Box& box = watcher.Boxes()[i];
        EXPECT_EQ(box.text, QStringLiteral("<b>Text</b> & more"));
        EXPECT_EQ(box.title, QString::fromLatin1(cases[i].caption));
        EXPECT_EQ(box.icon, cases[i].icon);
        EXPECT_EQ(box.informativeText, QString::fromLatin1(cases[i].detail));
    }
}

TEST(Application, YesNoBoxReturnsTheButtonPressed) {
    struct Case {
        QMessageBox::StandardButton pressed;
        int expected;
    };
    for (const Case& c : {Case{QMessageBox::Yes, IDYES}, Case{QMessageBox::No, IDNO}}) {
        SCOPED_TRACE(c.expected);
        // A new watcher for each round, so that Boxes() holds one entry and index 0 is the box of
        // this round.
        ModalBoxWatcher watcher;
        watcher.SetAnswer(c.pressed);
        // Starts as true so that the check after the call also fails if the callback never runs.
        bool offersOk = true;
        // The buttons are looked at while the box is still open, because the box itself is gone
        // once MessageBox has returned.
        watcher.SetBeforeAnswer([&](QMessageBox& box) {
            offersOk = box.button(QMessageBox::Ok) != nullptr;
            EXPECT_NE(box.button(QMessageBox::Yes), nullptr);
            EXPECT_NE(box.button(QMessageBox::No), nullptr);
        });
        EXPECT_EQ(Application->MessageBox(QStringLiteral("Delete?"), QStringLiteral("Caption"),
                                          MB_YESNO | MB_ICONQUESTION),
                  c.expected);
        ASSERT_EQ(watcher.Boxes().size(), 1u);
        EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Question);
        EXPECT_FALSE(offersOk);
    }
}

TEST(Application, YesNoBoxClosedWithoutAnAnswerSaysNo) {
    ModalBoxWatcher watcher;
    // Rejecting closes the box without any button being pressed. The caller must then get IDNO, so
    // that a dismissed question is never taken for consent.
    watcher.SetBeforeAnswer([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(
        Application->MessageBox(QStringLiteral("Delete?"), QStringLiteral("Caption"), MB_YESNO),
        IDNO);
}

TEST(Application, MessageBoxBelongsToTheActiveWindowAndGivesItsFocusBack) {
    TForm form;
    form.setObjectName(QStringLiteral("Owner"));
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    second->move(0, 40);
    ASSERT_TRUE(ShowActive(form));
    // The second edit takes the focus, not the first, so that a focus that merely falls back to
    // the first control of the form is noticed.
    second->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), second);

    ModalBoxWatcher watcher;
    Application->MessageBox(QStringLiteral("Hello"), QStringLiteral("Caption"), MB_OK);

    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].ownerName, QStringLiteral("Owner"));
    // Activation comes back through window system events after the box has closed, so it is waited
    // for and the focus is compared only then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_NE(QApplication::focusWidget(), first);
}

TEST(Application, ExceptionFromAClickHandlerIsReportedAndTheProgramCarriesOn) {
    Application->SetTitle(QStringLiteral("Varnel"));
    TForm form;
    auto* button = new TButton(&form);
    button->SetCaption(QStringLiteral("Run"));
    int clicks = 0;
    QObject::connect(button, &TButton::OnClick, &form, [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
        // The exception has to be caught between the handler and mouseClick; if it came out of
        // mouseClick it would end the test.
        throw Exception(QStringLiteral("Broken handler"));
    });
    ASSERT_TRUE(ShowActive(form));
    ModalBoxWatcher watcher;

    QTest::mouseClick(button, Qt::LeftButton);
    // The second click shows that the first exception left the button and its connection working:
    // two clicks, two boxes.
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(watcher.Boxes().size(), 2u);
    // The message gets its full stop on this path too, as it does when ShowException is called
    // directly.
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Broken handler."));
    EXPECT_EQ(watcher.Boxes()[0].title, QStringLiteral("Varnel"));
    EXPECT_TRUE(form.isVisible());
}

TEST(Application, ExceptionEscapingAnyEventIsReported) {
    ModalBoxWatcher watcher;
    QObject context;
    // A zero timer fires from the event loop itself, so no control is involved when this throws.
    // WaitForBoxes keeps the loop turning until the report appears.
    QTimer::singleShot(0, &context, [] { throw Exception(QStringLiteral("From a timer")); });
    ASSERT_TRUE(watcher.WaitForBoxes(1));
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("From a timer."));
}

TEST(Application, ProcessMessagesDispatchesWhatWaitsAndDoesNotWait) {
    QObject context;
    bool delivered = false;
    QTimer::singleShot(0, &context, [&] { delivered = true; });
    QTimer later;
    // A timer that is due in 60 seconds gives the loop something to wait for. A ProcessMessages
    // that waited for it would take about 60000 ms and break the limit of 5000 below.
    later.start(60000);
    QElapsedTimer clock;
    clock.start();
    Application->ProcessMessages();
    EXPECT_TRUE(delivered);
    EXPECT_LT(clock.elapsed(), 5000);
}

// Runs last in a process of its own under ctest; the main form stays the application's.
TEST(Application, RunShowsTheMainFormAndEndsWhenItHasClosed) {
    Application->SetTitle(QStringLiteral("Varnel"));
    TForm* main = nullptr;
    Application->CreateForm(main);
    // CreateForm fills in the pointer passed to it, and the first form created becomes the main
    // form. This holds only if nothing earlier in the process has created one, and the second form
    // must not take its place.
    ASSERT_EQ(Application->MainForm(), main);
    TForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), main);
    // The main form is the program's taskbar entry, named with the title; the others are dialogs.
    EXPECT_EQ(main->windowType(), Qt::Window);
    EXPECT_EQ(second->windowType(), Qt::Dialog);
    EXPECT_EQ(main->windowIconText().toStdString(), "Varnel");
    EXPECT_TRUE(second->windowIconText().isEmpty());
    // A title set after the form exists must still reach the main window's taskbar text.
    Application->SetTitle(QStringLiteral("Varnel later"));
    EXPECT_EQ(main->windowIconText().toStdString(), "Varnel later");

    int asked = 0;
    QObject::connect(main, &TForm::OnCloseQuery, main, [&](TObject*, bool& canClose) {
        ++asked;
        // With asked at 1 the comparison gives false and the form stays open; with asked at 2 it
        // gives true and the form closes.
        canClose = asked > 1; // the first request is refused
    });
    bool shownWhileRunning = false;
    // Queued before Run, so it fires once Run's loop is turning. The first close is refused, and
    // the second one is posted as an event of its own, which arrives only if the loop has survived
    // the refusal. The captured locals stay valid because Run blocks in this function.
    QTimer::singleShot(0, main, [&] {
        shownWhileRunning = main->isVisible();
        main->close();
        QTimer::singleShot(0, main, [&] { main->close(); });
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends the loop after 20 seconds, so that a Run that never finishes fails the test instead of
    // hanging it. A single-shot timer turns inactive when it fires, which is how the check after
    // Run tells the two endings apart.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(20000);

    Application->Run();

    EXPECT_TRUE(watchdog.isActive()) << "Run ended by the watchdog";
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(main->isVisible());

    // Nothing left behind ends the loops that come after Run.
    ModalBoxWatcher watcher;
    // Delivers whatever the close has left in the queue before the box below starts a loop of its
    // own.
    Application->ProcessMessages();
    Application->MessageBox(QStringLiteral("After Run"), QString(), MB_OK);
    EXPECT_EQ(watcher.Boxes().size(), 1u);
}

} // namespace
