#pragma once
// What a face of the program (the window, the terminal) hears of a run: each phase's beginning
// and end, and its progress in between. The window maps them onto its fields, gauge and
// messages; the terminal onto its lines.

#include "engine/progress_sink.h"
#include "engine/run_plan.h"
#include "engine/run_record.h"

class RunObserver : public ProgressSink {
public:
    // Before the phase opens the file, outside its time.
    virtual void PhaseBeginning(TimedPhase /*phase*/, const RunPlan& /*plan*/) {}
    // Asked as the random phase starts, after PhaseBeginning: whether its operations alternate
    // writes and reads. The window reads its button then; others keep the plan's mode.
    virtual bool RandomReadWrite(const RunPlan& plan) { return plan.randomReadWrite; }
    // After the phase, with what it measured; outcome carries what a face needs beyond the
    // record (an abort's interim figures, a failed open's kind).
    virtual void PhaseFinished(const PhaseRecord& /*record*/, const PhaseOutcome& /*outcome*/) {}
};
