/*
 * Checks the life of a TForm: creation, first activation, close requests, keyboard handling,
 * window flags and modal runs. Tests that need focus or activation show the form with ShowActive
 * first. A modal form blocks its caller, so those tests queue a timer beforehand that inspects the
 * form from inside its loop and then closes it.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/button.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window as the program writes them: events bound in the constructor, then FinishCreate.
class CreatedForm : public TForm {
public:
    explicit CreatedForm(QWidget* owner = nullptr) : TForm(owner) {
        // Connected before FinishCreate, which fires OnCreate. A signal sent from the base
        // constructor would come too early to be received here.
        connect(this, &TForm::OnCreate, this, [this](TObject* sender) {
            createdBy = sender;
            ++created;
        });
        FinishCreate();
    }
    // Both initialisers run before the constructor body, so they do not overwrite what the
    // OnCreate handler stores.
    TObject* createdBy = nullptr;
    int created = 0;
};

TEST(Form, OnCreateFiresOnceAtTheEndOfTheConstructor) {
    CreatedForm form;
    EXPECT_EQ(form.created, 1);
    EXPECT_EQ(form.createdBy, &form);
}

TEST(Form, OnActivateFiresTheFirstTimeOnly) {
    TForm form;
    QSignalSpy activated(&form, &TForm::OnActivate);
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(activated.count(), 1);

    // The other form takes the activation away, so that showing the first one again really
    // activates it a second time, and the count must still be 1.
    TForm other;
    ASSERT_TRUE(ShowActive(other));
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<TObject*>(), &form);
}

TEST(Form, OnActivateMayPlaceTheFocus) {
    TForm form;
    // First in the tab order, so this edit would get the focus if the handler did not place it
    // elsewhere.
    auto* first = new QLineEdit(&form);
    auto* second = new TEdit(&form);
    second->move(0, 40);
    // SetFocus throws for a control that is not visible, so this works only if OnActivate fires
    // once the form is on screen.
    QObject::connect(&form, &TForm::OnActivate, &form, [&] { second->SetFocus(); });
    ASSERT_TRUE(ShowActive(form));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));
    EXPECT_FALSE(first->hasFocus());
}

TEST(Form, CloseRefusedByOnCloseQueryLeavesTheFormOpen) {
    TForm form;
    bool allow = false;
    int asked = 0;
    QObject::connect(&form, &TForm::OnCloseQuery, &form, [&](TObject* sender, bool& canClose) {
        EXPECT_EQ(sender, &form);
        // The answer starts as true, so a handler that leaves it alone allows the close.
        EXPECT_TRUE(canClose);
        ++asked;
        canClose = allow;
    });
    ASSERT_TRUE(ShowActive(form));

    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // CloseQuery puts the same question to the handler as close does, without closing anything.
    EXPECT_FALSE(form.CloseQuery());
    EXPECT_TRUE(form.isVisible());

    allow = true;
    EXPECT_TRUE(form.CloseQuery());
    EXPECT_TRUE(form.isVisible()) << "CloseQuery only asks";
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // Two calls to close and two to CloseQuery, each asking exactly once.
    EXPECT_EQ(asked, 4);
}

TEST(Form, ExceptionInOnCloseQueryIsReportedAndRefusesTheClose) {
    TForm form;
    QObject::connect(&form, &TForm::OnCloseQuery, &form,
                     [](TObject*, bool&) { throw Exception(QStringLiteral("Still running")); });
    ASSERT_TRUE(ShowActive(form));
    ModalBoxWatcher watcher;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Still running."));
}

TEST(Form, EscapeDoesNotCloseTheForm) {
    TForm form;
    auto* edit = new TEdit(&form);
    QSignalSpy rejected(&form, &QDialog::rejected);
    ASSERT_TRUE(ShowActive(form));
    edit->setFocus();

    // QDialog turns Escape into a reject, which would hide the form without asking OnCloseQuery.
    // The key is sent to the edit and to the form, since it can arrive by either way.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Escape);

    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(rejected.count(), 0);
}

TEST(Form, EnterInALineEditPressesTheDefaultButton) {
    TForm form;
    auto* edit = new TEdit(&form);
    auto* other = new TButton(&form);
    // An ordinary button created before the default one, to show that Enter goes by the default
    // mark and not by the order of creation.
    other->move(0, 40);
    auto* ok = new TButton(&form);
    ok->move(0, 80);
    ok->setDefault(true);
    QSignalSpy okClicks(ok, &TButton::OnClick);
    QSignalSpy otherClicks(other, &TButton::OnClick);
    ASSERT_TRUE(ShowActive(form));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    // The keypad's Enter is a different key code from Return and has to work the same way.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);

    EXPECT_EQ(okClicks.count(), 2);
    EXPECT_EQ(otherClicks.count(), 0);
    EXPECT_TRUE(form.isVisible());
}

TEST(Form, ClientSizeIsFixed) {
    TForm form;
    form.SetClientSize(320, 240);
    EXPECT_EQ(form.size(), QSize(320, 240));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), QSize(320, 240));
    EXPECT_EQ(form.maximumSize(), QSize(320, 240));
}

TEST(Form, BorderStylesOfferOnlyTheCloseButton) {
    TForm dialog;
    dialog.SetBorderStyle(bsDialog);
    const Qt::WindowFlags d = dialog.windowFlags();
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(d & Qt::WindowTitleHint);
    EXPECT_TRUE(d & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(d & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d & Qt::WindowMaximizeButtonHint);

    TForm tool;
    tool.SetBorderStyle(bsToolWindow);
    const Qt::WindowFlags t = tool.windowFlags();
    EXPECT_EQ(tool.windowType(), Qt::Tool);
    EXPECT_TRUE(t & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(t & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(t & Qt::WindowMaximizeButtonHint);
}

// Taskbars and window switchers leave out dialogs that stand for another window; the main window
// is a plain one, with the dialog frame and the taskbar text it is given.
TEST(Form, MainWindowIsAPlainWindowWithTheDialogFrame) {
    TForm form;
    form.SetBorderStyle(bsDialog);
    form.BecomeMainWindow(QStringLiteral("Varnel"));
    // SetBorderStyle also decides the window type, so calling it again must not turn the main
    // window back into a dialog.
    form.SetBorderStyle(bsDialog); // a border style set afterwards keeps it so
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_EQ(form.windowType(), Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.windowIconText().toStdString(), "Varnel");

    ASSERT_TRUE(ShowActive(form));
    // The native window handle exists only once the form has been shown, so these checks come
    // after ShowActive.
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_EQ(form.windowHandle()->type(), Qt::Window);
    EXPECT_EQ(form.windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(form.isModal());
}

// A modal form without a Qt parent stands for the window it was opened over, as message boxes
// do, and stays a window of its own.
TEST(Form, ModalFormWithoutParentStandsForTheActiveWindow) {
    TForm owner;
    owner.BecomeMainWindow(QStringLiteral("Varnel"));
    ASSERT_TRUE(ShowActive(owner));

    TForm modal;
    modal.SetBorderStyle(bsToolWindow);
    QWindow* standsFor = nullptr;
    // Queued before ShowModal and run by its nested loop. Without the call to done, ShowModal
    // would not return. The transient parent is read while the form is still open.
    QTimer::singleShot(0, &modal, [&] {
        if (!QTest::qWaitForWindowActive(&modal)) ADD_FAILURE() << "modal form not active";
        standsFor = modal.windowHandle()->transientParent();
        modal.done(QDialog::Accepted);
    });
    EXPECT_EQ(modal.ShowModal(), int(QDialog::Accepted));
    EXPECT_EQ(standsFor, owner.windowHandle());
    // The link to the active window exists only between the native windows; the form gains no Qt
    // parent, and so no owner that would delete it.
    EXPECT_EQ(modal.parentWidget(), nullptr);
}

TEST(Form, ScreenCenterPositionCentresTheFormWhenShown) {
    TForm form;
    form.SetClientSize(300, 200);
    form.SetPositionScreenCenter();
    ASSERT_TRUE(ShowActive(form));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint formCentre = form.frameGeometry().center();
    // Centres are whole pixels and even sizes have no exact middle, so a difference of one pixel
    // along each axis is allowed.
    EXPECT_LE((formCentre - screenCentre).manhattanLength(), 2);
}

TEST(Form, ShowModalReturnsTheResultAndGivesTheFocusBack) {
    TForm owner;
    new QLineEdit(&owner);
    auto* second = new QLineEdit(&owner);
    second->move(0, 40);
    ASSERT_TRUE(ShowActive(owner));
    second->setFocus();

    // Here the form has a Qt parent, unlike the modal form in the test above.
    TForm modal(&owner);
    bool wasModal = false;
    QTimer::singleShot(0, &modal, [&] {
        if (!QTest::qWaitForWindowActive(&modal)) ADD_FAILURE() << "modal form not active";
        // Can be seen only during the modal run, so it is stored here and checked after ShowModal
        // has returned.
        wasModal = QApplication::activeModalWidget() == &modal;
        modal.done(QDialog::Accepted);
    });
    EXPECT_EQ(modal.ShowModal(), int(QDialog::Accepted));

    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(modal.isVisible());
    // The owner gets its activation back through events, so it is waited for before the focus is
    // compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }));
    EXPECT_EQ(QApplication::focusWidget(), second);
}

} // namespace
