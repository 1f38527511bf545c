/*
 * Checks a number field with five positions that shows an underscore for a blank one. DisplayText
 * gives what is seen, and Text gives the value without the trailing blanks. The program may write
 * longer numbers, but typing is held to five digits. Leaving a changed field whose first position
 * is blank brings up an error box, recorded by ModalBoxWatcher, and returns the focus. Escape
 * restores the undo text, which is set by SetText and on entering the field. The fixture therefore
 * writes the text before it gives the field the focus in an active window.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/mask_edit.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kInvalid = QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

// A size field followed by another field, in a shown window, the size field focused.
class MaskEditTest : public testing::Test {
protected:
    void SetUp() override {
        // The error box takes its title from here, and a test below compares it.
        Application->SetTitle(QStringLiteral("Varnel"));
        field = new TMaskEdit(&form);
        next = new TEdit(&form);
        next->move(0, 40);
        field->SetText(QStringLiteral("64"));
        ASSERT_TRUE(ShowActive(form));
        field->setFocus();
        // The first key of a test then acts on the first position, the one that decides whether
        // the field may be left.
        field->setCursorPosition(0);
    }
    TForm form;
    TMaskEdit* field = nullptr;
    TEdit* next = nullptr;
};

TEST(MaskEdit, WrittenNumbersShowWithBlanksAndReadBackWithout) {
    struct Case {
        const char* written;
        const char* shown;
        const char* read;
    };
    // Short numbers are filled up to five positions, while six or seven digits are shown whole
    // without blanks. The empty text shows five blanks but reads back empty.
    const Case cases[] = {
        {"64", "64___", "64"},   {"12345", "12345", "12345"}, {"120000", "120000", "120000"},
        {"7", "7____", "7"},     {"", "_____", ""},           {"1048576", "1048576", "1048576"},
        {"999", "999__", "999"},
    };
    TForm form;
    TMaskEdit field(&form);
    EXPECT_EQ(field.Text(), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        field.SetText(QString::fromLatin1(c.written));
        EXPECT_EQ(field.DisplayText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(field.Text(), QString::fromLatin1(c.read));
        EXPECT_EQ(field.property("Text").toString(), QString::fromLatin1(c.read));
    }
}

TEST_F(MaskEditTest, TypingTakesDigitsOnlyAndAtMostFive) {
    field->SetText(QString());
    field->setCursorPosition(0);
    // The letter, the hyphen and the space are skipped without using a position, and 6, 7 and 8
    // find no room.
    QTest::keyClicks(field, QStringLiteral("1a2-3 45678"));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("12345"));
    EXPECT_EQ(field->Text(), QStringLiteral("12345"));

    // The short number after the long one must bring the limit back to five: after 8 there is room
    // for 1234 only.
    field->SetText(QStringLiteral("120000"));
    field->SetText(QStringLiteral("8"));
    field->setCursorPosition(1);
    QTest::keyClicks(field, QStringLiteral("123456"));
    EXPECT_EQ(field->Text(), QStringLiteral("81234"));
}

// A number the program wrote is shown whole; what the user types is still held to five digits.
TEST_F(MaskEditTest, AfterALongWrittenNumberTypingStillTakesAtMostFiveDigits) {
    struct Case {
        const char* written;
        int cursor; // -1: everything selected
        int backspaces;
        int deletes;
        const char* typed;
        const char* read;
        const char* shownAfterwards;
    };
    // One backspace on 120000 leaves five digits, so the 9 is refused. Two leave 1200, so the
    // first 9 fits and the second does not. Deleting the first digit of 1048576 leaves six, still
    // over the limit, so nothing can be typed. With everything selected a digit replaces the whole
    // number, but the refused x must leave it untouched.
    const Case cases[] = {
        {"120000", 6, 0, 0, "7", "120000", "120000"},
        {"120000", 3, 0, 0, "5", "120000", "120000"},
        {"120000", 0, 0, 0, "9", "120000", "120000"},
        {"120000", -1, 0, 0, "1234567", "12345", "12345"},
        {"120000", 6, 1, 0, "9", "12000", "12000"},
        {"120000", 6, 2, 0, "99", "12009", "12009"},
        {"120000", 6, 2, 0, "", "1200", "1200_"},
        {"1048576", 0, 0, 1, "1", "048576", "048576"},
        {"1048576", 7, 3, 0, "12", "10481", "10481"},
        {"1048576", 7, 4, 0, "", "104", "104__"},
        {"1048576", -1, 0, 0, "x", "1048576", "1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written << " at " << c.cursor << " typed " << c.typed);
        field->SetText(QString::fromLatin1(c.written));
        if (c.cursor < 0)
            field->selectAll();
        else
            field->setCursorPosition(c.cursor);
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        for (int i = 0; i < c.deletes; ++i)
            QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->Text(), QString::fromLatin1(c.read));
        // Back within five digits, the field shows its blank positions again.
        QCoreApplication::processEvents();
        EXPECT_EQ(field->DisplayText(), QString::fromLatin1(c.shownAfterwards));
        // The value is read before and after the events are processed, because the return of the
        // blanks must not alter it.
        EXPECT_EQ(field->Text(), QString::fromLatin1(c.read));
        QTest::keyClicks(field, QStringLiteral("3333333"));
        // Seven more digits must not lengthen the text beyond five, or beyond what it already had
        // if that was longer, as with the six digits of 048576.
        EXPECT_LE(field->Text().size(), std::max<qsizetype>(5, qstrlen(c.read)));
    }
}

TEST_F(MaskEditTest, EscapeAfterEditingALongNumberBringsItBackWhole) {
    field->SetText(QStringLiteral("120000"));
    field->setCursorPosition(6);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Lets the field go back to five positions before Escape, so the undo text has to bring back a
    // number longer than that.
    QCoreApplication::processEvents();
    ASSERT_EQ(field->DisplayText(), QStringLiteral("12000"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("120000"));
    EXPECT_EQ(field->Text(), QStringLiteral("120000"));
}

TEST_F(MaskEditTest, ABlankLeftInsideReadsAsASpace) {
    field->SetText(QStringLiteral("645"));
    field->setCursorPosition(1);
    // Delete blanks the position instead of moving the 5 to the left. The inner blank reads as a
    // space; the two at the end are dropped.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("6_5__"));
    EXPECT_EQ(field->Text(), QStringLiteral("6 5"));
}

TEST_F(MaskEditTest, LeavingAChangedFieldWithABlankFirstPositionIsAnErrorAndKeepsTheFocus) {
    ModalBoxWatcher watcher;
    // The cursor is at the start, so this blanks the 6 and leaves the first position empty.
    QTest::keyClick(field, Qt::Key_Delete);
    ASSERT_EQ(field->Text(), QStringLiteral(" 4"));

    QTest::keyClick(field, Qt::Key_Tab);

    ASSERT_TRUE(watcher.WaitForBoxes(1));
    EXPECT_EQ(watcher.Boxes()[0].text, kInvalid);
    EXPECT_EQ(watcher.Boxes()[0].title, QStringLiteral("Varnel"));
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    // The focus is waited for, as it may return only once the box has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    EXPECT_EQ(field->Text(), QStringLiteral(" 4")) << "the user's text stays to be corrected";

    // Escape abandons the change; then the field can be left.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("64___"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    // Gives a second box time to appear, so that the count of one means something.
    QTest::qWait(50);
    EXPECT_EQ(watcher.Boxes().size(), 1u);
}

TEST_F(MaskEditTest, PressingAButtonWithTheFieldInvalidTakesTheFocusBackAndCancelsTheClick) {
    auto* run = new TButton(&form);
    run->move(0, 80);
    run->show();
    int clicks = 0;
    QObject::connect(run, &TButton::OnClick, &form, [&] { ++clicks; });
    ModalBoxWatcher watcher;
    QTest::keyClick(field, Qt::Key_Delete);

    // A real click: the button takes the focus on the press; the release comes much later.
    QTest::mousePress(run, Qt::LeftButton);
    // Waiting here puts the box between press and release. The release then reaches a button whose
    // press must no longer count.
    ASSERT_TRUE(watcher.WaitForBoxes(1));
    EXPECT_EQ(watcher.Boxes()[0].text, kInvalid);
    QTest::mouseRelease(run, Qt::LeftButton);

    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
}

TEST_F(MaskEditTest, LeavingIsFineWithAFirstDigitOrWithoutAChange) {
    ModalBoxWatcher watcher;
    QTest::keyClick(field, Qt::Key_Delete);
    // The 9 goes into the position just blanked, so the field is changed but has a first digit
    // again.
    QTest::keyClick(field, Qt::Key_9);
    ASSERT_EQ(field->Text(), QStringLiteral("94"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);

    field->SetText(QString()); // blank, but written by the program
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    QTest::qWait(50);
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST_F(MaskEditTest, SwitchingToAnotherWindowIsNotLeavingTheField) {
    ModalBoxWatcher watcher;
    QTest::keyClick(field, Qt::Key_Delete);
    TForm other;
    ASSERT_TRUE(ShowActive(other));
    QTest::qWait(50);
    EXPECT_TRUE(watcher.Boxes().empty());
    // Coming back gives the field the focus again, and this must not make the edited text the new
    // undo text.
    ASSERT_TRUE(ShowActive(form));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->Text(), QStringLiteral("64")) << "the undo text survives the switch";
}

TEST_F(MaskEditTest, EscapeUndoesBackToTheTextAtFocusIn) {
    // Typing overwrites the position at the cursor: 8 over the 6 gives 84. In the same way 00
    // typed at position 1 below replaces the 4 and fills a blank, giving 800.
    QTest::keyClick(field, Qt::Key_8);
    QTest::keyClick(field, Qt::Key_Tab); // "84" accepted on leaving
    field->setFocus(Qt::TabFocusReason);
    field->setCursorPosition(1);
    QTest::keyClicks(field, QStringLiteral("00"));
    ASSERT_EQ(field->Text(), QStringLiteral("800"));

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->Text(), QStringLiteral("84"));
    EXPECT_FALSE(field->isModified());

    QTest::keyClick(field, Qt::Key_3);
    field->SetText(QStringLiteral("128")); // a program write is the new undo point
    QTest::keyClick(field, Qt::Key_Backspace);
    // The result must be 128, not the 84 from the last time the field was entered.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->Text(), QStringLiteral("128"));
}

TEST(MaskEdit, EscapeNeverReachesTheWindow) {
    QDialog dialog; // a plain dialog would close on Escape
    auto* field = new TMaskEdit(&dialog);
    field->SetText(QStringLiteral("64"));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    ASSERT_TRUE(ShowActive(dialog));
    field->setFocus();

    // The first Escape has nothing to undo and the last one has a change to undo; the dialog must
    // see neither.
    QTest::keyClick(field, Qt::Key_Escape);
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_5);
    QTest::keyClick(field, Qt::Key_Escape);

    EXPECT_EQ(rejected.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field->Text(), QStringLiteral("64"));
}

} // namespace
