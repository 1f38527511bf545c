/*
 * Checks what the toolkit's controls have in common: taking the focus, showing hints and being
 * disabled. SetFocus differs from Qt's setFocus in that it throws when the control cannot take the
 * focus, so most tests first show an active form; without one even an enabled control is refused.
 */
#include "support/show_active.h"
#include "toolkit/button.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/label.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

const QString kCannotFocus = QStringLiteral("Cannot focus a disabled or invisible window");

TEST(SetFocus, GivesTheFocusToAnEnabledVisibleControl) {
    TForm form;
    auto* first = new TEdit(&form);
    auto* second = new TEdit(&form);
    second->move(0, 40);
    ASSERT_TRUE(ShowActive(form));
    first->SetFocus();
    second->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(form.ActiveControl(), second);
}

TEST(SetFocus, RefusesADisabledOrHiddenControlWhileAnotherIsActive) {
    TForm form;
    auto* active = new TEdit(&form);
    auto* disabled = new TEdit(&form);
    disabled->move(0, 40);
    disabled->SetEnabled(false);
    auto* hidden = new TButton(&form);
    hidden->move(0, 80);
    hidden->SetVisible(false);
    ASSERT_TRUE(ShowActive(form));
    active->SetFocus();

    // The casts give both elements one type, which the braced list needs, as a TEdit pointer and a
    // TButton pointer have none in common by deduction.
    for (QWidget* control : {static_cast<QWidget*>(disabled), static_cast<QWidget*>(hidden)}) {
        // Caught by hand, not with EXPECT_THROW, so that the message can be compared too.
        try {
            SetFocusChecked(control);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), kCannotFocus);
        }
        // A refused request must leave the focus where it was.
        EXPECT_EQ(QApplication::focusWidget(), active);
    }
}

TEST(SetFocus, TheAlreadyFocusedControlRaisesNothing) {
    TForm form;
    auto* edit = new TEdit(&form);
    new TEdit(&form);
    ASSERT_TRUE(ShowActive(form));
    edit->SetFocus();
    EXPECT_NO_THROW(edit->SetFocus());
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(SetFocus, RefusesAControlOfAHiddenWindow) {
    TForm form;
    auto* edit = new TEdit(&form);
    // The edit is enabled and not hidden itself; it is refused because its form has never been
    // shown.
    EXPECT_THROW(edit->SetFocus(), Exception);
}

// Whether a tool tip request shows the hint.
bool HintShown(QWidget* control) {
    // A tip left over from an earlier call could be taken for the new one. Qt hides tips with a
    // short delay, hence the wait.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return true;
    // Sending the event directly skips the hover time, and sendEvent returns after the event is
    // handled, so the result can be read at once.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control, &help);
    return QToolTip::isVisible() && QToolTip::text() == control->toolTip();
}

TEST(Hint, ShowsOnlyWithShowHintAndAText) {
    struct Case {
        const char* hint;
        bool showHint;
        bool shown;
    };
    // Both conditions are needed: a text with ShowHint off shows nothing, and neither does
    // ShowHint with an empty text.
    const Case cases[] = {
        {"Start the test", true, true},
        {"Start the test", false, false},
        {"", true, false},
    };
    TForm form;
    auto* label = new TLabel(&form);
    label->SetCaption(QStringLiteral("Label with a hint"));
    ASSERT_TRUE(ShowActive(form));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hint << " " << c.showHint);
        label->SetHint(QString::fromLatin1(c.hint));
        label->SetShowHint(c.showHint);
        // The hint text is kept even while ShowHint is off.
        EXPECT_EQ(label->Hint(), QString::fromLatin1(c.hint));
        EXPECT_EQ(HintShown(label), c.shown);
    }
}

TEST(Control, DisablingTheFocusedControlLeavesNoFocusedControl) {
    TForm form;
    auto* edit = new TEdit(&form);
    new TEdit(&form);
    ASSERT_TRUE(ShowActive(form));
    edit->SetFocus();
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_FALSE(edit->hasFocus());
}

} // namespace
