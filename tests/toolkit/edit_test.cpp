/*
 * Checks where TEdit goes beyond QLineEdit: rewriting the same text, and a tab stop that can be
 * switched off.
 */
#include "support/show_active.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Edit, WritingTheSameTextChangesNothing) {
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetText(QStringLiteral("12.5 MB/s"));
    // QLineEdit's own setText moves the cursor to the end and clears the modified flag even for an
    // equal text, so these two values show whether the write was skipped.
    edit->setCursorPosition(3);
    edit->setModified(true);
    QSignalSpy changes(edit, &QLineEdit::textChanged);

    edit->SetText(QStringLiteral("12.5 MB/s"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_TRUE(edit->isModified());

    edit->SetText(QStringLiteral("13.0 MB/s"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(edit->Text(), QStringLiteral("13.0 MB/s"));
}

TEST(Edit, WithoutTabStopTabPassesItBy) {
    TForm form;
    auto* first = new TEdit(&form);
    auto* result = new TEdit(&form);
    result->move(0, 30);
    result->SetReadOnly(true);
    result->SetTabStop(false);
    auto* last = new TEdit(&form);
    last->move(0, 60);
    // Without a tab stop the edit can still be focused with the mouse, for instance to select and
    // copy its text.
    EXPECT_EQ(result->focusPolicy(), Qt::ClickFocus);
    ASSERT_TRUE(ShowActive(form));
    first->setFocus();

    // The read-only edit was created between the other two, so it is next in the tab order and has
    // to be skipped.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last);

    result->SetTabStop(true);
    EXPECT_EQ(result->focusPolicy(), Qt::StrongFocus);
}

} // namespace
