/*
 * Drives a TButton with simulated mouse and keyboard input on an active form and counts its
 * OnClick signals with a QSignalSpy.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/button.h"
#include "toolkit/form.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Button, ClickSpaceAndMnemonicFireOnClick) {
    TForm form;
    auto* button = new TButton(&form);
    button->SetCaption(QStringLiteral("&Run"));
    QSignalSpy clicks(button, &TButton::OnClick);
    ASSERT_TRUE(ShowActive(form));
    button->setFocus();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    // The signal's only argument is the button itself, passed as a TObject pointer.
    EXPECT_EQ(clicks.at(0).at(0).value<TObject*>(), button);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
    // The ampersand in the caption makes R the mnemonic. Alt+R is sent to the form, not the
    // button, so it has to arrive as a shortcut.
    QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier);
    // Qt shows the button pressed for a moment before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 3; }));
}

TEST(Button, ClickOnADisabledButtonFiresNothing) {
    TForm form;
    auto* button = new TButton(&form);
    QSignalSpy clicks(button, &TButton::OnClick);
    ASSERT_TRUE(ShowActive(form));
    button->SetEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
}

} // namespace
