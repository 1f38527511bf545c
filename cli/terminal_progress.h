#pragma once
// varnel-cli's progress: on a terminal, one line on standard error redrawn in place with the
// phase, the percentage, the interim MB/s and the time left; elsewhere nothing.

#include "engine/progress_sink.h"

class TerminalProgress : public ProgressSink {
public:
    explicit TerminalProgress(bool shown) : shown_(shown) {}
    ~TerminalProgress() override { Clear(); }

    void PhaseStarting(TimedPhase phase, std::int32_t stepCount) override;
    void Step(const PhaseProgress& progress) override { Draw(progress); }
    void Pump(const PhaseProgress& progress) override { Draw(progress); }
    // Wipes the line, so that what follows starts on a clean one.
    void Clear();

private:
    void Draw(const PhaseProgress& progress);

    bool shown_;
    bool drawn_ = false;
};
