/*
 * Checks radio buttons that exclude each other within one parent. The fixture puts three into a
 * group box and a fourth, already checked, directly on the form, to show that a set ends at its
 * parent. States gives the three checks in order and clicked collects the senders of their
 * OnClick, so a test can compare what changed with what was reported. SetChecked and a user's
 * click report a button that becomes checked, while InitChecked changes the state silently.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/form.h"
#include "toolkit/group_box.h"
#include "toolkit/radio_button.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three cache choices in one group box and a radio button elsewhere on the window.
class RadioButtonTest : public testing::Test {
protected:
    void SetUp() override {
        box = new TGroupBox(&form);
        box->resize(200, 130);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new TRadioButton(box);
            buttons[i]->SetCaption(QStringLiteral("Choice %1").arg(i));
            buttons[i]->move(10, 20 + 30 * i);
            QObject::connect(buttons[i], &TRadioButton::OnClick, &form,
                             [this](TObject* sender) { clicked.push_back(sender); });
        }
        // This button is not connected, so clicked holds senders from the group box only.
        elsewhere = new TRadioButton(&form);
        elsewhere->move(10, 150);
        elsewhere->InitChecked(true);
    }
    std::vector<bool> States() const {
        return {buttons[0]->Checked(), buttons[1]->Checked(), buttons[2]->Checked()};
    }

    TForm form;
    TGroupBox* box = nullptr;
    TRadioButton* buttons[3] = {};
    TRadioButton* elsewhere = nullptr;
    std::vector<TObject*> clicked;
};

TEST_F(RadioButtonTest, WritingCheckedTable) {
    struct Case {
        int button;
        bool checked;
        std::vector<bool> states;
        bool fires;
    };
    // The rows run in order on the same buttons, each starting from the state the row before left.
    // Checking a checked button again and unchecking one both fire nothing, and unchecking button
    // 2 leaves the set with none checked.
    const Case cases[] = {
        {0, true, {true, false, false}, true},    {0, true, {true, false, false}, false},
        {2, true, {false, false, true}, true},    {1, false, {false, false, true}, false},
        {2, false, {false, false, false}, false}, {1, true, {false, true, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.checked);
        clicked.clear();
        buttons[c.button]->SetChecked(c.checked);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(clicked,
                  c.fires ? std::vector<TObject*>{buttons[c.button]} : std::vector<TObject*>{});
    }
    EXPECT_TRUE(elsewhere->Checked()) << "another parent is another set";
}

TEST_F(RadioButtonTest, InitCheckedFiresNothing) {
    buttons[0]->InitChecked(true);
    buttons[1]->InitChecked(true);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    // Unchecking does not pass the check on to another button.
    buttons[1]->InitChecked(false);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(RadioButtonTest, UserClickChecksAndFiresOnlyWhenNotChecked) {
    buttons[0]->InitChecked(true);
    ASSERT_TRUE(ShowActive(form));

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(clicked, std::vector<TObject*>{buttons[1]});

    // A click on the checked button neither unchecks it nor reports again.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_TRUE(elsewhere->Checked());
}

TEST_F(RadioButtonTest, OnClickSeesTheSiblingsAlreadyUnchecked) {
    buttons[0]->InitChecked(true);
    std::vector<bool> statesSeen;
    // The states are taken inside the handler, since a look after the click could not tell whether
    // button 0 was unchecked before or after the signal.
    QObject::connect(buttons[2], &TRadioButton::OnClick, &form, [&] { statesSeen = States(); });
    ASSERT_TRUE(ShowActive(form));
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(statesSeen, (std::vector<bool>{false, false, true}));
}

TEST_F(RadioButtonTest, ExceptionFromOnClickReachesTheWriterButIsReportedForAClick) {
    QObject::connect(buttons[1], &TRadioButton::OnClick, &form,
                     [] { throw Exception(QStringLiteral("Cache setting failed")); });
    // The exception passes through SetChecked to its caller, yet the button stays checked, so the
    // state is set before OnClick fires.
    EXPECT_THROW(buttons[1]->SetChecked(true), Exception);
    EXPECT_TRUE(buttons[1]->Checked());

    // Moves the check away from button 1, because a click on a checked button would not fire and
    // nothing would be thrown.
    buttons[0]->SetChecked(true);
    ASSERT_TRUE(ShowActive(form));
    ModalBoxWatcher watcher;
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    // For a click the exception ends in a message box, and the text gains a full stop that the
    // thrown message lacks.
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Cache setting failed."));
    EXPECT_TRUE(buttons[1]->Checked());
}

} // namespace

namespace {

// As the window sizes the cache choices: 233 x 17, captions far shorter than that.
TEST_F(RadioButtonTest, APressAnywhereInTheRectangleChecks) {
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(8, 16 + 16 * i, 233, 17);
    ASSERT_TRUE(ShowActive(form));
    // For a size of 233 x 17 the points (0, 0) and (232, 16) are opposite corner pixels, and most
    // of the others lie to the right of a short caption.
    const QPoint points[] = {{150, 8}, {232, 16}, {0, 0}, {100, 0}, {200, 12}, {60, 4}};
    int next = 1;
    for (const QPoint& point : points) {
        SCOPED_TRACE(testing::Message() << next << " at " << point.x() << "," << point.y());
        clicked.clear();
        QTest::mouseClick(buttons[next], Qt::LeftButton, {}, point);
        EXPECT_TRUE(buttons[next]->Checked());
        EXPECT_EQ(clicked, std::vector<TObject*>{buttons[next]});
        // Going round the three buttons means that the one pressed is not yet checked. Pressing
        // the same one twice would fire nothing the second time.
        next = (next + 1) % 3;
    }
}

} // namespace

namespace {

// Tab enters the set at its checked button (the first while none is checked).
TEST_F(RadioButtonTest, OnlyTheCheckedButtonOfASetIsATabStop) {
    const auto tabStops = [this] {
        std::vector<bool> stops;
        for (TRadioButton* button : buttons)
            stops.push_back(bool(button->focusPolicy() & Qt::TabFocus));
        return stops;
    };
    EXPECT_EQ(tabStops(), (std::vector<bool>{true, false, false}));
    // The tab stop must follow the check whether the program writes it or the user clicks, and go
    // back to button 0 once the check is removed.
    buttons[2]->SetChecked(true);
    EXPECT_EQ(tabStops(), (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(ShowActive(form));
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(tabStops(), (std::vector<bool>{false, true, false}));
    buttons[1]->SetChecked(false);
    EXPECT_EQ(tabStops(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(elsewhere->focusPolicy() & Qt::TabFocus) << "its own set";
}

} // namespace
