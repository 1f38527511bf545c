#pragma once
// The three timed phases on a test file, driven by one transfer loop. They know no window: they
// report to a progress sink, stop on the run's stop request and end with a PhaseOutcome.

#include "engine/phase_clock.h"
#include "engine/phase_outcome.h"
#include "engine/progress_sink.h"
#include "engine/run_plan.h"
#include "engine/stop_request.h"

#include <cstdint>

// Events must run at least this often during a phase, whatever the step interval.
constexpr DWORD kPumpIntervalMs = 100;
// A phase's curve has a point in each such interval that sees a block end.
constexpr DWORD kSampleIntervalMs = 100;

class PhaseRunner {
public:
    PhaseRunner(ProgressSink& sink, const StopRequest& stop, PhaseClock clock = SystemClock())
        : sink_(sink), stop_(stop), clock_(clock) {}

    // Creates (or truncates) the file and writes its blocks from the buffer, then flushes when
    // the plan says so.
    PhaseOutcome Write(const char* fileName, const char* buffer, const RunPlan& plan);
    // Reads the file's blocks into the buffer.
    PhaseOutcome Read(const char* fileName, char* buffer, const RunPlan& plan);
    // A tenth as many operations as blocks, at drawn block positions within the file's first
    // tenth; in read/write mode they alternate write and read, beginning with a write.
    PhaseOutcome Random(const char* fileName, char* buffer, const RunPlan& plan, bool readWrite);

private:
    struct Job;
    PhaseOutcome Transfer(const Job& job);

    ProgressSink& sink_;
    const StopRequest& stop_;
    PhaseClock clock_;
};
