/*
 * Drives a radio group on a real form, by writes from code and by mouse clicks, and compares up to
 * three views of the outcome: the group's ItemIndex, the button Qt shows checked, and the list of
 * indexes recorded by an OnClick handler. The fixture builds a new form, group and list for each
 * test, so no event carries over. Tests that add a second OnClick handler rely on the recorder
 * having been connected first. One layout test needs no widget and checks only the arithmetic of
 * ItemRect.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/form.h"
#include "toolkit/radio_group.h"

#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A group of three paths, as the window loads it, with every OnClick recorded.
class RadioGroupTest : public testing::Test {
protected:
    void SetUp() override {
        group = new TRadioGroup(&form);
        group->SetCaption(QStringLiteral("Path"));
        group->SetItems(
            {QStringLiteral("Temp"), QStringLiteral("Program"), QStringLiteral("Other")});
        group->resize(160, 120);
        QObject::connect(group, &TRadioGroup::OnClick, &form, [this](TObject* sender) {
            EXPECT_EQ(sender, group);
            // The index is read inside the handler, so an entry shows what a handler sees during
            // the event, not the state after it.
            seen.push_back(group->ItemIndex());
        });
    }
    // A click on the item's round button.
    void ClickItem(int index) {
        QRadioButton* item = group->Item(index);
        // Without a position QTest clicks the widget's centre; x = 6 at half height aims at the
        // mark on the left instead.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }
    // The item Qt shows checked, -1 for none.
    int CheckedItem() const {
        // Asks the buttons themselves rather than the group, so that a group whose index and marks
        // disagree is caught.
        for (int i = 0; i < group->Count(); ++i)
            if (group->Item(i)->isChecked()) return i;
        return -1;
    }

    TForm form;
    TRadioGroup* group = nullptr;
    std::vector<int> seen;
};

TEST_F(RadioGroupTest, InitItemIndexSelectsWithoutAnEvent) {
    EXPECT_EQ(group->Count(), 3);
    // Loading items selects none of them: the index stays at -1 until something sets it.
    EXPECT_EQ(group->ItemIndex(), -1);
    group->InitItemIndex(1);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(CheckedItem(), 1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(RadioGroupTest, ClickOnAnotherItemSelectsItThenFiresOnClick) {
    group->InitItemIndex(0);
    ASSERT_TRUE(ShowActive(form));
    ClickItem(2);
    // A single entry of 2 proves two things: OnClick fired once, and the index had already moved
    // from 0 when it did.
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(CheckedItem(), 2);
}

TEST_F(RadioGroupTest, ClickOnTheSelectedItemFiresNothing) {
    group->InitItemIndex(1);
    ASSERT_TRUE(ShowActive(form));
    ClickItem(1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(CheckedItem(), 1);
}

TEST_F(RadioGroupTest, WritingItemIndexClampsSelectsAndFiresOnlyOnAChange) {
    struct Case {
        int written;
        int itemIndex;
        bool fires;
    };
    // The order of the rows matters, since each write starts from the index the row before it
    // left. From 1, writing 7 is clamped to 2 and fires; writing 3 is then clamped to 2 as well,
    // which is no change and stays silent. Likewise -5 becomes -1 and fires, and the -1 after it
    // does not.
    const Case cases[] = {
        {1, 1, true},   {1, 1, false},   {7, 2, true}, {3, 2, false},
        {-5, -1, true}, {-1, -1, false}, {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Leaves only the events of this one write to compare.
        seen.clear();
        group->SetItemIndex(c.written);
        EXPECT_EQ(group->ItemIndex(), c.itemIndex);
        EXPECT_EQ(CheckedItem(), c.itemIndex);
        EXPECT_EQ(seen, c.fires ? std::vector<int>{c.itemIndex} : std::vector<int>{});
    }
}

TEST_F(RadioGroupTest, AWriteInsideOnClickRunsTheHandlerAgainBeforeItReturns) {
    std::vector<int> seenWhenWriteReturned;
    // Qt runs handlers in the order they were connected, so the fixture's recorder has stored 2
    // before this one writes 0. The test for 2 also ends the recursion: the nested run sees 0 and
    // writes nothing.
    QObject::connect(group, &TRadioGroup::OnClick, &form, [this, &seenWhenWriteReturned] {
        if (group->ItemIndex() == 2) {
            group->SetItemIndex(0);
            // A copy taken as soon as the inner write returns. It already holds 0 after 2, so the
            // nested OnClick ran inside SetItemIndex and was not queued for later.
            seenWhenWriteReturned = seen;
        }
    });
    group->InitItemIndex(1);
    ASSERT_TRUE(ShowActive(form));

    ClickItem(2);

    EXPECT_EQ(seenWhenWriteReturned, (std::vector<int>{2, 0}));
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(CheckedItem(), 0);

    // The index is back at 0 here, so writing 2 below is a change again and starts the same chain.
    seen.clear();
    seenWhenWriteReturned.clear();
    group->SetItemIndex(2); // the same from code
    EXPECT_EQ(seenWhenWriteReturned, (std::vector<int>{2, 0}));
    EXPECT_EQ(group->ItemIndex(), 0);
}

TEST_F(RadioGroupTest, ExceptionFromOnClickReachesTheWriterButIsReportedForAClick) {
    // Connected after the recorder, so the index is recorded before this handler throws.
    QObject::connect(group, &TRadioGroup::OnClick, &form,
                     [] { throw Exception(QStringLiteral("No such folder")); });
    group->InitItemIndex(0);
    // The exception passes through the signal to the caller, yet the index stays at 1 because the
    // selection was made before the event.
    EXPECT_THROW(group->SetItemIndex(1), Exception);
    EXPECT_EQ(group->ItemIndex(), 1);

    ASSERT_TRUE(ShowActive(form));
    // Must exist before the click, because the modal box opens while the click is still being
    // handled.
    ModalBoxWatcher watcher;
    ClickItem(2);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    // The full stop is not in the thrown text: ShowException adds it, as the last character, "r",
    // sorts after ".".
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("No such folder."));
    EXPECT_EQ(group->ItemIndex(), 2);
}

TEST_F(RadioGroupTest, DisablingTheGroupDisablesItsItems) {
    group->InitItemIndex(0);
    ASSERT_TRUE(ShowActive(form));
    group->SetEnabled(false);
    for (int i = 0; i < group->Count(); ++i)
        EXPECT_FALSE(group->Item(i)->isEnabled());
    // Qt gives no mouse input to a disabled button, so neither the index nor the record may move.
    ClickItem(1);
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_TRUE(seen.empty());
    group->SetEnabled(true);
    EXPECT_TRUE(group->Item(1)->isEnabled());
}

TEST_F(RadioGroupTest, NewItemsKeepTheIndexWithinRange) {
    group->InitItemIndex(2);
    // Index 2 no longer exists with two items, so it falls back to the last one, 1. The selection
    // changes here without an OnClick.
    group->SetItems({QStringLiteral("Temp"), QStringLiteral("Program")});
    EXPECT_EQ(group->Count(), 2);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(CheckedItem(), 1);
    EXPECT_EQ(group->Item(0)->text(), QStringLiteral("Temp"));
    EXPECT_TRUE(seen.empty());
}

} // namespace

namespace {

TEST(RadioGroupLayout, RowsShareTheClientAreaEvenlyAndWhole) {
    struct Case {
        int count;
        QRect area;
    };
    // The areas cover an even split (66 px for 3 rows), a remainder (64 px for 3, so heights of
    // 21, 21 and 22 in some order), a single row, and fewer pixels than rows (2 px for 3, which
    // leaves one row empty).
    const Case cases[] = {{3, {2, 15, 117, 64}},
                          {3, {0, 0, 100, 66}},
                          {1, {3, 3, 10, 7}},
                          {4, {1, 20, 50, 43}},
                          {3, {5, 14, 90, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items in " << c.area.height() << " px");
        // Carries the expected top from row to row, starting at the area's own top, which is not
        // zero in most cases.
        int nextTop = c.area.top();
        // Starting values at the opposite extremes, so the first row replaces them.
        int smallest = c.area.height(), largest = 0;
        for (int i = 0; i < c.count; ++i) {
            const QRect row = TRadioGroup::ItemRect(i, c.count, c.area);
            EXPECT_EQ(row.left(), c.area.left());
            EXPECT_EQ(row.width(), c.area.width());
            EXPECT_EQ(row.top(), nextTop) << "no gap and no overlap";
            // Top plus height, because QRect::bottom() is one pixel less than that and would
            // report an overlap.
            nextTop = row.top() + row.height();
            smallest = std::min(smallest, row.height());
            largest = std::max(largest, row.height());
        }
        EXPECT_EQ(nextTop, c.area.top() + c.area.height()) << "the last row ends at the bottom";
        EXPECT_LE(largest - smallest, 1);
    }
}

// The group as the window has it: 121 x 81 in an 11-pixel face. Every point of the client area
// selects the item whose row it is in; each item shows its circle and caption whole.
TEST_F(RadioGroupTest, EveryPointOfTheClientAreaBelongsToOneItem) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    // The group and its items take this font from the form, as Qt passes a parent's font down to
    // children that set none.
    form.setFont(font);
    group->SetItems({QStringLiteral("Temp directory"), QStringLiteral("Application path"),
                     QStringLiteral("User defined path")});
    group->setGeometry(184, 8, 121, 81);
    ASSERT_TRUE(ShowActive(form));
    const QRect client = group->contentsRect();
    ASSERT_GT(client.height(), 3 * QFontMetrics(font).height() - 3);
    for (int i = 0; i < group->Count(); ++i) {
        QRadioButton* item = group->Item(i);
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_EQ(item->geometry(), TRadioGroup::ItemRect(i, 3, client));
        EXPECT_GE(item->height(), QFontMetrics(item->font()).height());
        EXPECT_LE(item->sizeHint().width(), item->width()) << "the caption is not cut";
    }
    // Steps of 3 pixels visit each row several times. A repeated click on the same item keeps the
    // index, so the check holds for each point.
    for (int y = client.top(); y <= client.bottom(); y += 3) {
        // QRect::right() is the last column inside the rectangle, so the three positions include
        // both edges.
        for (int x : {client.left(), client.center().x(), client.right()}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            QWidget* hit = group->childAt(x, y);
            ASSERT_NE(hit, nullptr);
            // Anything that is neither item 0 nor item 1 is taken for 2; the assertion below then
            // fails if the hit was some other widget.
            const int index = group->Item(0) == hit ? 0 : group->Item(1) == hit ? 1 : 2;
            ASSERT_EQ(group->Item(index), hit);
            // The point is in the group's coordinates, while mouseClick expects those of the
            // widget it clicks.
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(group, QPoint(x, y)));
            EXPECT_EQ(group->ItemIndex(), index);
        }
    }
}

// Tab enters the group at its selected item; the others are reached by a click or an arrow key.
TEST_F(RadioGroupTest, OnlyTheSelectedItemIsATabStop) {
    for (int selected : {-1, 0, 2, 1}) {
        SCOPED_TRACE(selected);
        if (selected < 0)
            group->InitItemIndex(-1);
        else
            group->SetItemIndex(selected);
        for (int i = 0; i < group->Count(); ++i) {
            // With nothing selected, max(-1, 0) gives 0: the first item is the tab stop, so Tab
            // can still enter the group.
            const bool tabStop = i == std::max(selected, 0);
            EXPECT_EQ(bool(group->Item(i)->focusPolicy() & Qt::TabFocus), tabStop) << i;
            EXPECT_TRUE(group->Item(i)->focusPolicy() & Qt::ClickFocus) << i;
        }
    }
}

} // namespace
