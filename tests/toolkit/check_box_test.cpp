/*
 * Checks how a TCheckBox changes state, by code and by user input, and when it fires OnClick. Both
 * ways of changing it fire the same signal, so the tests clear the recorded states after preparing
 * the box and before the step they measure.
 */
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/check_box.h"
#include "toolkit/form.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Holds a form with one check box and records the state at each OnClick. The box is a child of the
// form, which deletes it.
class CheckBoxTest : public testing::Test {
protected:
    void SetUp() override {
        box = new TCheckBox(&form);
        box->SetCaption(QStringLiteral("Flush cache"));
        box->resize(150, 24);
        QObject::connect(box, &TCheckBox::OnClick, &form, [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            // Reads the state inside the handler, so a signal that fired before the state had
            // changed would record the old value.
            statesSeen.push_back(box->State());
        });
    }
    TForm form;
    TCheckBox* box = nullptr;
    std::vector<TCheckBoxState> statesSeen;
};

TEST_F(CheckBoxTest, StatesMapToQtCheckStates) {
    const std::pair<TCheckBoxState, Qt::CheckState> cases[] = {
        {cbChecked, Qt::Checked}, {cbGrayed, Qt::PartiallyChecked}, {cbUnchecked, Qt::Unchecked}};
    for (const auto& [state, qt] : cases) {
        box->SetState(state);
        EXPECT_EQ(box->checkState(), qt);
        EXPECT_EQ(box->State(), state);
        EXPECT_EQ(box->Checked(), state == cbChecked);
        EXPECT_EQ(box->property("State").toInt(), int(state));
    }
}

TEST_F(CheckBoxTest, UserClickTable) {
    // A click on a grayed box checks it, and no click leads to cbGrayed. Qt's own three-state
    // order would go from unchecked to partially checked instead.
    const std::pair<TCheckBoxState, TCheckBoxState> cases[] = {
        {cbUnchecked, cbChecked}, {cbChecked, cbUnchecked}, {cbGrayed, cbChecked}};
    ASSERT_TRUE(ShowActive(form));
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(int(before));
        box->SetState(before);
        // SetState has just fired OnClick itself if it changed the state, so that entry is dropped
        // before the click.
        statesSeen.clear();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->State(), after);
        EXPECT_EQ(statesSeen, std::vector<TCheckBoxState>{after});
    }
    box->setFocus();
    statesSeen.clear();
    // The last row left the box checked, so the space bar has to uncheck it.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(statesSeen, std::vector<TCheckBoxState>{cbUnchecked});
}

TEST_F(CheckBoxTest, WritingAStateFiresOnClickOnlyOnAChange) {
    struct Case {
        TCheckBoxState written;
        bool fires;
    };
    // The rows build on each other: the box starts unchecked, so the first write changes nothing,
    // and the second cbChecked is silent because the row before it already set that state.
    // Reordering them changes what is expected.
    const Case cases[] = {{cbUnchecked, false},
                          {cbChecked, true},
                          {cbChecked, false},
                          {cbGrayed, true},
                          {cbUnchecked, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.written));
        statesSeen.clear();
        box->SetState(c.written);
        EXPECT_EQ(box->State(), c.written);
        EXPECT_EQ(statesSeen.size(), c.fires ? 1u : 0u);
    }
    statesSeen.clear();
    // The last row left the box unchecked, so both writes are changes and each fires once.
    box->SetChecked(true);
    box->SetChecked(false);
    EXPECT_EQ(statesSeen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked}));
}

TEST_F(CheckBoxTest, ExceptionFromOnClickReachesTheWriterButIsReportedForAClick) {
    QObject::connect(box, &TCheckBox::OnClick, &form,
                     [] { throw Exception(QStringLiteral("Not now")); });
    // The exception reaches the caller, but the new state stays: the box is now checked, which is
    // why the click below ends at cbUnchecked.
    EXPECT_THROW(box->SetState(cbChecked), Exception);
    ASSERT_TRUE(ShowActive(form));
    ModalBoxWatcher watcher;
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Not now."));
    EXPECT_EQ(box->State(), cbUnchecked);
}

} // namespace

// As the window sizes it: 265 x 17 with a caption that ends far left of the right edge. A press
// anywhere in the rectangle toggles it, not only on the box and caption.
TEST_F(CheckBoxTest, APressAnywhereInTheRectangleToggles) {
    box->SetCaption(QStringLiteral("Flush"));
    box->setGeometry(24, 48, 265, 17);
    ASSERT_TRUE(ShowActive(form));
    // Includes corners of the rectangle: x runs from 0 to 264 for a width of 265, and y from 0 to
    // 16 for a height of 17.
    const QPoint points[] = {{0, 0},   {6, 8},    {60, 8},  {150, 8},
                             {150, 0}, {150, 16}, {264, 0}, {264, 16}};
    for (const QPoint& point : points) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        const TCheckBoxState before = box->State();
        statesSeen.clear();
        QTest::mouseClick(box, Qt::LeftButton, {}, point);
        EXPECT_NE(box->State(), before);
        EXPECT_EQ(statesSeen.size(), 1u);
    }
    statesSeen.clear();
    // The box ends at x 288 on the form (24 + 264), so 291 is just past its right edge, while y 56
    // is still level with it.
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(24 + 265 + 2, 56));
    EXPECT_TRUE(statesSeen.empty()) << "outside the rectangle nothing happens";
}
