#pragma once
// A profile figure's outcome as its record keeps it.

#include "engine/profile_keys.h"
#include "engine/run_record.h"

#include <optional>
#include <string>

// The bytes and operations the figure moved in its time, its rate, operations per second and
// latency; the system's reason after a failure.
PhaseRecord RecordProfileFigure(TimedPhase phase, const PhaseOutcome& outcome);
