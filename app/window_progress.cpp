/*
 * Passes a run's phase events on to the main window and turns the window's Running flag into the
 * run's stop request. Step and Pump dispatch the waiting events first and read Running afterwards,
 * so an abort handled during that dispatch reaches stop_ within the same call.
 */
#include "app/window_progress.h"

#include "app/run_state.h"
#include "app/ufmMain.h"
#include "toolkit/application.h"

void WindowProgress::PhaseBeginning(TimedPhase phase, const RunPlan& plan) {
    window_.ShowPhaseBeginning(phase, plan);
}

// Reads the button at the moment of the call and ignores the plan, so a click made earlier in the
// run counts.
bool WindowProgress::RandomReadWrite(const RunPlan&) {
    return window_.cRandomReadWrite->Down();
}

void WindowProgress::PhaseFinished(const PhaseRecord& record, const PhaseOutcome& outcome) {
    window_.ShowPhaseEnd(record, outcome);
}

void WindowProgress::PhaseStarting(TimedPhase, std::int32_t stepCount) {
    // With 100 steps the maximum is 99, which suits a progress index counted from 0.
    window_.cGauge->SetMaxValue(stepCount - 1);
    // An abort dispatched between two phases: the phase still does one step, then ends.
    TakeStopFromRunning();
}

void WindowProgress::Step(const PhaseProgress& progress) {
    window_.cGauge->SetProgress(progress.index);
    Application->ProcessMessages();
    TakeStopFromRunning();
}

void WindowProgress::Pump(const PhaseProgress&) {
    Application->ProcessMessages();
    TakeStopFromRunning();
}

void WindowProgress::Flushing() {
    window_.AddMessage("Flushing cached writes to disk...");
}

// Only ever raises the request: Running turning true again does not withdraw it here.
void WindowProgress::TakeStopFromRunning() {
    if (!Running) stop_.Request();
}
