#pragma once
// A phase's outcome as the run's record keeps it: the bytes it moved, its rate, operations per
// second and time per operation, its line, and the system's reason after a failure.

#include "engine/run_plan.h"
#include "engine/run_record.h"

PhaseRecord RecordPhase(TimedPhase phase, const PhaseOutcome& outcome, const RunPlan& plan);
