#pragma once
// The window's face of a running phase: the gauge moves at the phase's steps, and waiting events
// (Abort, a close request, repaints) run at those steps and whenever 100 ms have passed. The
// window's Running flag, cleared by those events, becomes the phase's stop request.

#include "engine/progress_sink.h"
#include "engine/stop_request.h"

class TfmMain;

class WindowProgress : public ProgressSink {
public:
    WindowProgress(TfmMain& window, StopRequest& stop) : window_(window), stop_(stop) {}

    void PhaseStarting(TimedPhase phase, std::int32_t stepCount) override;
    void Step(const PhaseProgress& progress) override;
    void Pump(const PhaseProgress& progress) override;
    void Flushing() override;

private:
    void TakeStopFromRunning();

    TfmMain& window_;
    StopRequest& stop_;
};
