#pragma once
// Where a timed phase reports while it runs. Called from inside the timed loop: the window moves
// its gauge and lets events run, the terminal program redraws its progress line.

#include "engine/phase_outcome.h"

#include <cstdint>

struct PhaseProgress {
    TimedPhase phase;
    std::int32_t index;      // the block or operation just done
    std::int32_t stepCount;  // blocks or operations of the phase
    DWORD elapsedMs;         // since just before the open
    std::int32_t measuredKB; // KB done before this step (as an abort would report them)
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Before the phase's clock starts.
    virtual void PhaseStarting(TimedPhase phase, std::int32_t stepCount) = 0;
    // At every hundredth step (every step below 200 steps): the gauge's points.
    virtual void Step(const PhaseProgress& progress) = 0;
    // Whenever 100 ms have passed since the last Step or Pump: events must not wait longer.
    virtual void Pump(const PhaseProgress& progress) = 0;
    // The written file is about to be flushed, inside the write phase's time.
    virtual void Flushing() {}
};
