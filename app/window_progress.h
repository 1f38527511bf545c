#pragma once
// The window's face of a run: each phase's beginning and end on its field and the message list,
// and while it runs, the gauge moves at the phase's steps and waiting events (Abort, a close
// request, repaints) run at those steps and whenever 100 ms have passed. The window's Running
// flag, cleared by those events, becomes the run's stop request.

#include "engine/run_observer.h"
#include "engine/stop_request.h"

class TfmMain;

class WindowProgress : public RunObserver {
public:
    WindowProgress(TfmMain& window, StopRequest& stop) : window_(window), stop_(stop) {}

    void PhaseBeginning(TimedPhase phase, const RunPlan& plan) override;
    // The random-mode button as the phase starts: it stays usable during a run.
    bool RandomReadWrite(const RunPlan& plan) override;
    void PhaseFinished(const PhaseRecord& record, const PhaseOutcome& outcome) override;

    void PhaseStarting(TimedPhase phase, std::int32_t stepCount) override;
    void Step(const PhaseProgress& progress) override;
    void Pump(const PhaseProgress& progress) override;
    void Flushing() override;

private:
    void TakeStopFromRunning();

    TfmMain& window_;
    StopRequest& stop_;
};
