#pragma once
// A profile figure's outcome as its record keeps it.

#include "engine/profile_keys.h"
#include "engine/run_record.h"

#include <optional>
#include <string>

// The bytes and operations the figure moved in its time, its rate, operations per second and
// latency; the system's reason after a failure.
PhaseRecord RecordProfileFigure(TimedPhase phase, const PhaseOutcome& outcome);

// The verdict on a completed figure, each direction against its own share: a read figure's
// bytes against what the device read, a write figure's against what it wrote (so that the
// write-back of earlier writes never passes for a read), uncached where the open flags bypass
// the cache. Clears it for a figure that did not complete.
void JudgeProfileFigure(const StorageIdentity& storage, DWORD openFlags,
                        ProfileFigureRecord& figure);
