// The window's face of a running phase: the gauge moves only at the phase's steps, events run at
// every report, and a Running cleared by those events becomes the phase's stop request.
#include "app/window_progress.h"
#include "main_window_fixture.h"

#include <optional>

namespace {

class WindowProgressTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        progress_.emplace(W(), stop_);
    }
    PhaseProgress At(std::int32_t index) { return {TimedPhase::Write, index, 100, 250, index}; }

    StopRequest stop_;
    std::optional<WindowProgress> progress_; // once the window exists
};

TEST_F(WindowProgressTest, StepMovesTheGaugeAndPumpLeavesIt) {
    progress_->PhaseStarting(TimedPhase::Write, 100);
    EXPECT_EQ(W().cGauge->MaxValue(), 99);
    progress_->Step(At(10));
    EXPECT_EQ(W().cGauge->Progress(), 10);
    progress_->Pump(At(13));
    EXPECT_EQ(W().cGauge->Progress(), 10) << "the gauge keeps its hundredth points";
}

TEST_F(WindowProgressTest, AbortDispatchedByAPumpBecomesTheStopRequest) {
    Running = true;
    progress_->PhaseStarting(TimedPhase::Write, 100);
    QTimer::singleShot(0, W().cOk, [] { Running = false; });
    EXPECT_FALSE(stop_.Requested());
    progress_->Pump(At(3));
    EXPECT_TRUE(stop_.Requested()) << "the pump ran the waiting event";
}

TEST_F(WindowProgressTest, StepAlsoRunsWaitingEvents) {
    Running = true;
    QTimer::singleShot(0, W().cOk, [] { Running = false; });
    progress_->Step(At(0));
    EXPECT_TRUE(stop_.Requested());
}

TEST_F(WindowProgressTest, PhaseStartingAfterAnAbortStopsAfterTheFirstStep) {
    Running = false;
    progress_->PhaseStarting(TimedPhase::Read, 100);
    EXPECT_TRUE(stop_.Requested());
}

TEST_F(WindowProgressTest, FlushingIsNamedInTheMessageList) {
    progress_->Flushing();
    EXPECT_EQ(W().cMsg->Lines().last(), "Flushing cached writes to disk...");
}

} // namespace
