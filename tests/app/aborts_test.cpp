// Abort requests at every point of a run: each phase, twice in a row, a new run pressed while the
// aborted one winds down, and a close request while a message box is open.
#include "main_window_fixture.h"

#include <QRegularExpression>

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

TEST_F(MainWindowTest, SecondAbortPressWhileWindingDownStartsANestedCompleteRun) {
    SetSizes(16, 4);
    WhenDuringRun(GaugeOver(W().cWrites, 400), [&] { QTest::mouseClick(W().cOk, Qt::LeftButton); });
    // The aborted run pumps once more after "Aborted...", with Running already false: a press
    // there takes the run branch and runs a whole run of its own inside the outer one.
    bool pressedAgain = false;
    auto* windDown = new QTimer(window_.get());
    QObject::connect(windDown, &QTimer::timeout, windDown, [&, windDown] {
        if (Running || W().cOk->Caption() != "Abort" || W().cMsg->Lines().last() != "Aborted...")
            return;
        windDown->stop();
        pressedAgain = true;
        QTest::mouseClick(W().cOk, Qt::LeftButton);
    });
    windDown->start(0);
    ClickRun();

    ASSERT_TRUE(pressedAgain);
    EXPECT_EQ(W().cMsg->Lines().first(), "initializing buffer...");
    EXPECT_EQ(W().cMsg->Lines().last(), "Done!") << "the nested run completed";
    EXPECT_TRUE(W().cRandom->Text().startsWith("1MB in ")) << W().cRandom->Text().toStdString();
    ExpectIdle();
}

TEST_F(MainWindowTest, TwoAbortPressesInOneBlockEndTheRunOnce) {
    SetSizes(10, 64);
    WhenDuringRun(GaugeOver(W().cWrites, 3), [&] {
        QTest::mouseClick(W().cOk, Qt::LeftButton);
        QTest::mouseClick(W().cOk, Qt::LeftButton); // disabled for the first press's length only
    });
    ClickRun();
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    ExpectIdle();
}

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
