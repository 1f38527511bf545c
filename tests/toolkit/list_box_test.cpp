/*
 * Checks a list box that is filled through Items and scrolled by line number. The fixture makes it
 * exactly four lines high, and the scrolling tests rely on that. Tests that measure or scroll
 * lines show the form first.
 */
#include "support/show_active.h"
#include "toolkit/form.h"
#include "toolkit/list_box.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A message list four lines high, as the main window has it.
class ListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        list = new TListBox(&form);
        list->SetItemHeight(13);
        // Four lines of 13 need 52 pixels inside, and the frame takes its width at the top and at
        // the bottom.
        list->resize(300, 4 * 13 + 2 * list->frameWidth());
    }
    void AddLines(int count) {
        // The number in the text is the count before adding, so repeated calls continue the
        // sequence.
        for (int i = 0; i < count; ++i)
            list->Items.Add(QStringLiteral("Line %1").arg(list->Items.Count()));
    }
    TForm form;
    TListBox* list = nullptr;
};

TEST_F(ListBoxTest, KeepsLinesInTheOrderAdded) {
    list->Items.Add(QStringLiteral("Write"));
    list->Items.Add(QStringLiteral("Read"));
    list->Items.Add(QStringLiteral("Random"));
    EXPECT_EQ(list->Items.Count(), 3);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->Items.Strings(1), QStringLiteral("Read"));
    EXPECT_EQ(list->Lines(), (QStringList{QStringLiteral("Write"), QStringLiteral("Read"),
                                          QStringLiteral("Random")}));
    EXPECT_EQ(list->property("Count").toInt(), 3);
    list->Clear();
    EXPECT_EQ(list->Items.Count(), 0);
    EXPECT_TRUE(list->Lines().isEmpty());
}

TEST_F(ListBoxTest, LinesHaveTheItemHeight) {
    AddLines(3);
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 13);
    // Two lines of 13 lie above the third one.
    EXPECT_EQ(list->visualItemRect(list->item(2)).top(), 26);
    EXPECT_GE(list->visualItemRect(list->item(0)).width(), list->viewport()->width());
    list->SetItemHeight(20);
    EXPECT_EQ(list->ItemHeight(), 20);
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 20);
}

TEST_F(ListBoxTest, TopIndexScrollsALineToTheTop) {
    AddLines(20);
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(list->TopIndex(), 0);
    struct Case {
        int written;
        int top;
    };
    // The writes build on each other: -1 is ignored and leaves 10 from the write before. 16 is the
    // last possible top line, since 20 lines less the 4 visible ones leave 16.
    const Case cases[] = {{10, 10}, {-1, 10}, {3, 3}, {16, 16}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        list->SetTopIndex(c.written);
        EXPECT_EQ(list->TopIndex(), c.top);
        EXPECT_EQ(list->indexAt(QPoint(5, 2)).row(), c.top);
    }
}

TEST_F(ListBoxTest, NewestLinesCanBeBroughtIntoViewAtOnce) {
    ASSERT_TRUE(ShowActive(form));
    for (int i = 0; i < 12; ++i) {
        AddLines(1);
        // The index is negative until there are four lines, for example -3 after the first, and
        // the top must then stay at 0. After twelve lines it is 8.
        list->SetTopIndex(list->Items.Count() - 4);
        EXPECT_EQ(list->TopIndex(), std::max(0, list->Items.Count() - 4));
    }
    EXPECT_EQ(list->indexAt(QPoint(5, 2)).row(), 8);
}

} // namespace
