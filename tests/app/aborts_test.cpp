// Abort requests at every point of a run: each phase, twice in a row, a press while the aborted
// run winds down, and a close request while a message box is open.
#include "main_window_fixture.h"

#include <QRegularExpression>
#include <ostream>

namespace {

const QRegularExpression kInterim(R"(^Measured thus far: \d+KB in \d+ms = ~\d+MB/s$)");

} // namespace

TEST_F(MainWindowTest, AbortDuringTheRandomPhaseLeavesItsInterimHint) {
    SetSizes(64, 4); // 1638 random operations, pumped every 16th
    WhenDuringRun(GaugeOver(W().cRandom, 32), [&] { QTest::mouseClick(W().cOk, Qt::LeftButton); });
    ClickRun();

    EXPECT_TRUE(W().cWrites->Text().startsWith("64MB in ")) << W().cWrites->Text().toStdString();
    EXPECT_TRUE(W().cReads->Text().startsWith("64MB in ")) << W().cReads->Text().toStdString();
    EXPECT_EQ(W().cRandom->Text(), "Aborted...");
    EXPECT_TRUE(kInterim.match(W().cRandom->Hint()).hasMatch())
        << W().cRandom->Hint().toStdString();
    EXPECT_EQ(W().cMsg->Lines().last(), "Aborted...");
    ExpectIdle();
}

namespace {

// A press that comes after an abort request, before the aborted run is idle again: a double
// click on Abort, or a press right after a close request.
struct LatePress {
    const char* name;
    void (*abortRequest)(TfmMain&);
    // Whether the press waits for the wind-down's own pumping after "Aborted..."; otherwise it
    // follows the abort request at once, in the same pass of the pump.
    bool inWindDown;
    void (*press)(TfmMain&);
};

void PrintTo(const LatePress& late, std::ostream* out) {
    *out << late.name;
}

void ClickOk(TfmMain& window) {
    QTest::mouseClick(window.cOk, Qt::LeftButton);
}
void PressEnter(TfmMain& window) {
    QTest::keyClick(&window, Qt::Key_Return);
}
void RequestClose(TfmMain& window) {
    EXPECT_FALSE(window.close()) << "a close request during a run is refused";
}

class LatePressTest : public MainWindowTest, public testing::WithParamInterface<LatePress> {};

} // namespace

TEST_P(LatePressTest, DoesNothingAndTheNextPressAfterwardsRunsAsAlways) {
    const LatePress& late = GetParam();
    SetSizes(16, 4);
    bool pressed = false;
    WhenDuringRun(GaugeOver(W().cWrites, 20), [&] {
        late.abortRequest(W());
        if (late.inWindDown) return;
        pressed = true;
        late.press(W());
    });
    if (late.inWindDown) {
        // The aborted run pumps once more after "Aborted...", with Running already false.
        auto* windDown = new QTimer(window_.get());
        QObject::connect(windDown, &QTimer::timeout, windDown, [&, windDown] {
            if (Running || W().cOk->Caption() != "Abort" ||
                W().cMsg->Lines().last() != "Aborted...")
                return;
            windDown->stop();
            pressed = true;
            late.press(W());
        });
        windDown->start(0);
    }
    ClickRun();

    ASSERT_TRUE(pressed);
    const QStringList lines = W().cMsg->Lines();
    const std::string shown = lines.join(" | ").toStdString();
    EXPECT_EQ(W().cWrites->Text().toStdString(), "Aborted...");
    EXPECT_EQ(W().cReads->Text().toStdString(), "Pending...");
    EXPECT_EQ(W().cRandom->Text().toStdString(), "Pending...");
    EXPECT_EQ(lines.last().toStdString(), "Aborted...");
    EXPECT_EQ(lines.count("Aborted..."), 1) << shown;
    EXPECT_EQ(lines.count("initializing buffer..."), 1) << shown << ": a run was nested";
    EXPECT_FALSE(lines.contains("Done!")) << shown;
    EXPECT_TRUE(TestFiles().isEmpty());
    ExpectIdle();

    SetSizes(10, 64);
    ClickRun();
    EXPECT_EQ(W().cMsg->Lines().last().toStdString(), "Done!");
    EXPECT_TRUE(W().cRandom->Text().startsWith("1MB in ")) << W().cRandom->Text().toStdString();
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    App, LatePressTest,
    testing::Values(LatePress{"DoubleClickOnAbort", ClickOk, false, ClickOk},
                    LatePress{"PressWhileWindingDown", ClickOk, true, ClickOk},
                    LatePress{"EnterWhileWindingDown", ClickOk, true, PressEnter},
                    LatePress{"PressAfterACloseRequest", RequestClose, false, ClickOk},
                    LatePress{"PressWhileWindingDownFromAClose", RequestClose, true, ClickOk}),
    [](const testing::TestParamInfo<LatePress>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, CloseRequestWhileTheSizeWarningIsOpenStopsTheRunAfterOneBlock) {
    W().cCacheEnabled->SetChecked(true);
    SetSizes(10, 64);
    bool refused = false;
    boxes_.SetBeforeAnswer([&](QMessageBox&) { refused = !W().close(); });
    ClickRun();

    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_TRUE(boxes_.Boxes()[0].text.startsWith("Warning: the test file size"));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(W().isVisible());
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    EXPECT_TRUE(W().cWrites->Hint().startsWith("Measured thus far: 0KB in "))
        << W().cWrites->Hint().toStdString();
    ExpectIdle();
}
