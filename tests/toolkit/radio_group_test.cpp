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
            seen.push_back(group->ItemIndex());
        });
    }
    // A click on the item's round button.
    void ClickItem(int index) {
        QRadioButton* item = group->Item(index);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }
    // The item Qt shows checked, -1 for none.
    int CheckedItem() const {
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
    const Case cases[] = {
        {1, 1, true},   {1, 1, false},   {7, 2, true}, {3, 2, false},
        {-5, -1, true}, {-1, -1, false}, {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        seen.clear();
        group->SetItemIndex(c.written);
        EXPECT_EQ(group->ItemIndex(), c.itemIndex);
        EXPECT_EQ(CheckedItem(), c.itemIndex);
        EXPECT_EQ(seen, c.fires ? std::vector<int>{c.itemIndex} : std::vector<int>{});
    }
}

TEST_F(RadioGroupTest, AWriteInsideOnClickRunsTheHandlerAgainBeforeItReturns) {
    std::vector<int> seenWhenWriteReturned;
    QObject::connect(group, &TRadioGroup::OnClick, &form, [this, &seenWhenWriteReturned] {
        if (group->ItemIndex() == 2) {
            group->SetItemIndex(0);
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

    seen.clear();
    seenWhenWriteReturned.clear();
    group->SetItemIndex(2); // the same from code
    EXPECT_EQ(seenWhenWriteReturned, (std::vector<int>{2, 0}));
    EXPECT_EQ(group->ItemIndex(), 0);
}

TEST_F(RadioGroupTest, ExceptionFromOnClickReachesTheWriterButIsReportedForAClick) {
    QObject::connect(group, &TRadioGroup::OnClick, &form,
                     [] { throw Exception(QStringLiteral("No such folder")); });
    group->InitItemIndex(0);
    EXPECT_THROW(group->SetItemIndex(1), Exception);
    EXPECT_EQ(group->ItemIndex(), 1);

    ASSERT_TRUE(ShowActive(form));
    ModalBoxWatcher watcher;
    ClickItem(2);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("No such folder."));
    EXPECT_EQ(group->ItemIndex(), 2);
}

TEST_F(RadioGroupTest, DisablingTheGroupDisablesItsItems) {
    group->InitItemIndex(0);
    ASSERT_TRUE(ShowActive(form));
    group->SetEnabled(false);
    for (int i = 0; i < group->Count(); ++i)
        EXPECT_FALSE(group->Item(i)->isEnabled());
    ClickItem(1);
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_TRUE(seen.empty());
    group->SetEnabled(true);
    EXPECT_TRUE(group->Item(1)->isEnabled());
}

TEST_F(RadioGroupTest, NewItemsKeepTheIndexWithinRange) {
    group->InitItemIndex(2);
    group->SetItems({QStringLiteral("Temp"), QStringLiteral("Program")});
    EXPECT_EQ(group->Count(), 2);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(CheckedItem(), 1);
    EXPECT_EQ(group->Item(0)->text(), QStringLiteral("Temp"));
    EXPECT_TRUE(seen.empty());
}

} // namespace
