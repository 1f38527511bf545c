/*
 * Presses the two arrows of a spin button with the mouse and counts the up and down events. The
 * fixture shows the form and then puts the focus in an edit, so the tests can also check that the
 * arrows leave it there. Timing rests on Qt's auto-repeat, so the holding test waits for a count
 * instead of a fixed time.
 */
#include "support/show_active.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/spin_button.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SpinButtonTest : public testing::Test {
protected:
    void SetUp() override {
        edit = new TEdit(&form);
        spin = new TCSpinButton(&form);
        spin->setGeometry(120, 0, 16, 24);
        QObject::connect(spin, &TCSpinButton::OnUpClick, &form, [this](TObject* sender) {
            EXPECT_EQ(sender, spin);
            ++ups;
        });
        QObject::connect(spin, &TCSpinButton::OnDownClick, &form, [this](TObject* sender) {
            EXPECT_EQ(sender, spin);
            ++downs;
        });
        // Showing comes first, since QApplication::focusWidget() reports the edit only while its
        // window is active. A failure here ends SetUp, and the test body is skipped.
        ASSERT_TRUE(ShowActive(form));
        edit->setFocus();
    }
    TForm form;
    TEdit* edit = nullptr;
    TCSpinButton* spin = nullptr;
    int ups = 0;
    int downs = 0;
};

TEST_F(SpinButtonTest, ArrowsRepeatAfter400MsEvery100MsAndNeverTakeTheFocus) {
    EXPECT_EQ(spin->focusPolicy(), Qt::NoFocus);
    for (QToolButton* arrow : {spin->UpButton(), spin->DownButton()}) {
        EXPECT_TRUE(arrow->autoRepeat());
        EXPECT_EQ(arrow->autoRepeatDelay(), 400);
        EXPECT_EQ(arrow->autoRepeatInterval(), 100);
        EXPECT_EQ(arrow->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(spin->UpButton()->arrowType(), Qt::UpArrow);
    EXPECT_EQ(spin->DownButton()->arrowType(), Qt::DownArrow);
    EXPECT_LT(spin->UpButton()->geometry().top(), spin->DownButton()->geometry().top());
}

TEST_F(SpinButtonTest, AShortClickFiresOnceOnRelease) {
    QTest::mousePress(spin->UpButton(), Qt::LeftButton);
    // The press alone fires nothing; the first repeat is due only after 400 ms.
    EXPECT_EQ(ups, 0);
    QTest::mouseRelease(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(ups, 1);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(SpinButtonTest, HoldingRepeatsAndTheReleaseOverItFiresOnceMore) {
    QTest::mousePress(spin->DownButton(), Qt::LeftButton);
    // Three repeats take about 400 + 100 + 100 = 600 ms; the limit of 10 s only allows for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return downs >= 3; }, 10000));
    const int whileHeld = downs;
    QTest::mouseRelease(spin->DownButton(), Qt::LeftButton);
    // Each repeat is a click of its own, and letting go over the arrow completes one more.
    EXPECT_EQ(downs, whileHeld + 1);
    // Long enough for two more repeats at 100 ms, had the timer kept running.
    QTest::qWait(250); // no repeat after the release
    EXPECT_EQ(downs, whileHeld + 1);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(SpinButtonTest, ReleaseElsewhereFiresNothing) {
    QTest::mousePress(spin->UpButton(), Qt::LeftButton);
    // The point lies outside the arrow, so Qt drops the click.
    QTest::mouseRelease(spin->UpButton(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(ups, 0);
}

TEST_F(SpinButtonTest, DisabledArrowsIgnoreTheMouse) {
    spin->SetEnabled(false);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(ups + downs, 0);
}

} // namespace
