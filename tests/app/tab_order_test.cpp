// Tab and Shift+Tab as the control table orders the window: cTestMbs, cChunkSize, cPath, cOk,
// cTestResultBox, cCacheGroup, cMsg; a radio set is entered at its checked button.
#include "main_window_fixture.h"

#include <QRadioButton>

namespace {

// Walks the keyboard focus through the main window and compares the names of the controls it lands
// on with a list for each set-up. A case first puts the window into its state through apply, then
// the focus goes to cTestMbs and Walk presses Tab or Shift+Tab, noting Focused() after each key.
// Each list starts and ends with cTestMbs, so the same list reversed serves for the way back.
struct TabCase {
    const char* setUp;
    std::function<void(TfmMain&)> apply;
    std::vector<std::string> forward; // from cTestMbs, until it comes back
};

// Found by GoogleTest when it prints a parameter, so a failure shows the set-up's name.
void PrintTo(const TabCase& c, std::ostream* out) {
    *out << c.setUp;
}

class TabOrderTest : public MainWindowTest, public testing::WithParamInterface<TabCase> {
protected:
    // The focused control by name; an item of cPath as "cPath[i]".
    std::string Focused() {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) return "(none)";
        // Radio items are matched by pointer and named by position, which shows which button of
        // the set was entered.
        for (int i = 0; i < W().cPath->Count(); ++i)
            if (focus == W().cPath->Item(i)) return "cPath[" + std::to_string(i) + "]";
        return focus->objectName().toStdString();
    }
    std::vector<std::string> Walk(bool forward, std::size_t steps) {
        std::vector<std::string> seen{Focused()};
        for (std::size_t i = 0; i < steps; ++i) {
            // Qt takes Tab with the Shift modifier as a step backwards, so one key serves both
            // directions.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            seen.push_back(Focused());
        }
        return seen;
    }
};

TEST_P(TabOrderTest, TabFollowsTheControlTableBothWays) {
    GetParam().apply(W());
    W().cTestMbs->SetFocus();
    const std::vector<std::string>& expected = GetParam().forward;
    // The starting control is already in the result, so 7 names take 6 key presses.
    EXPECT_EQ(Walk(true, expected.size() - 1), expected);
    const std::vector<std::string> backward(expected.rbegin(), expected.rend());
    // Starts where the forward walk ended, which is cTestMbs again.
    EXPECT_EQ(Walk(false, expected.size() - 1), backward);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    App, TabOrderTest,
    testing::Values(TabCase{"StartState",
                            [](TfmMain&) {},
                            {"cTestMbs", "cChunkSize", "cPath[0]", "cOk", "cCacheDisabled", "cMsg",
                             "cTestMbs"}},
                    TabCase{"CacheEnabled",
                            [](TfmMain& w) { w.cCacheEnabled->SetChecked(true); },
                            {"cTestMbs", "cChunkSize", "cPath[0]", "cOk", "cCacheEnabled",
                             "cFlushCache", "cOptCache", "cMsg", "cTestMbs"}},
                    TabCase{"CacheAsTempAndApplicationPath",
                            [](TfmMain& w) {
                                w.cCacheAsTemp->SetChecked(true);
                                // Moves the checked button, so Tab must enter the set at cPath[1]
                                // instead of cPath[0].
                                w.cPath->SetItemIndex(1);
                            },
                            {"cTestMbs", "cChunkSize", "cPath[1]", "cOk", "cCacheAsTemp", "cMsg",
                             "cTestMbs"}}),
    [](const testing::TestParamInfo<TabCase>& info) { return std::string(info.param.setUp); });

} // namespace
