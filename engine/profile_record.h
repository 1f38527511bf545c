#pragma once
// A profile figure's outcome as its record keeps it.

#include "engine/run_record.h"

#include <optional>
#include <string>

// The bytes and operations the figure moved in its time, its rate, operations per second and
// latency; the system's reason after a failure.
PhaseRecord RecordProfileFigure(TimedPhase phase, const PhaseOutcome& outcome);

// The words a profile record names its figures with, each way.
const char* AccessKey(AccessPattern access); // "sequential", "random"
std::optional<AccessPattern> AccessFromKey(const std::string& key);
const char* TransferKey(TransferKind transfer); // "read", "write", "rw"
std::optional<TransferKind> TransferFromKey(const std::string& key);
