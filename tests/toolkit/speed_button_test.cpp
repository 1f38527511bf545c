/*
 * Checks when a speed button's down state changes and when OnClick fires. Clicks flip the state of
 * a grouped button and report it, writes from code are silent, and with group index 0 the button
 * does not stay down. Each test builds its own form and shows it before the first mouse click.
 */
#include "support/show_active.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/speed_button.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SpeedButton, InAGroupWithAllowAllUpEachClickFlipsDownBeforeOnClick) {
    TForm form;
    auto* button = new TSpeedButton(&form);
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    std::vector<bool> downSeen;
    QObject::connect(button, &TSpeedButton::OnClick, &form, [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        // Stores the state as the handler sees it. Starting up, three clicks give true, false,
        // true, so the flip comes before the event.
        downSeen.push_back(button->Down());
    });
    ASSERT_TRUE(ShowActive(form));

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(downSeen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(button->Down());
}

TEST(SpeedButton, DownWrittenInCodeFiresNothing) {
    TForm form;
    auto* button = new TSpeedButton(&form);
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    int clicks = 0;
    QObject::connect(button, &TSpeedButton::OnClick, &form, [&] { ++clicks; });

    button->SetDown(true);
    EXPECT_TRUE(button->Down());
    button->SetDown(false);
    EXPECT_FALSE(button->Down());
    // The same write by property name, through Qt's meta-object; it must be as silent as SetDown.
    button->setProperty("Down", true);
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(clicks, 0);
}

TEST(SpeedButton, WithoutAGroupItNeverStaysDown) {
    TForm form;
    auto* button = new TSpeedButton(&form);
    int clicks = 0;
    QObject::connect(button, &TSpeedButton::OnClick, &form, [&] {
        ++clicks;
        EXPECT_FALSE(button->Down());
    });
    ASSERT_TRUE(ShowActive(form));

    // The group index has not been set yet, so this write has no effect.
    button->SetDown(true);
    EXPECT_FALSE(button->Down());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->Down());

    button->SetGroupIndex(2);
    button->SetAllowAllUp(true);
    button->SetDown(true);
    // Leaving the group releases a button that is down, so no ungrouped button is left pressed.
    button->SetGroupIndex(0);
    EXPECT_FALSE(button->Down());
}

TEST(SpeedButton, NeverTakesTheFocus) {
    TForm form;
    auto* edit = new TEdit(&form);
    auto* button = new TSpeedButton(&form);
    button->move(0, 40);
    button->SetFlat(true);
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(ShowActive(form));
    // The edit must hold the focus before the click, or there would be nothing for the button to
    // take.
    edit->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

} // namespace
