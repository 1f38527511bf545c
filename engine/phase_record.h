#pragma once
// A phase's outcome as the run's record keeps it: the bytes it moved, its rate, operations per
// second and time per operation, its line, and the system's reason after a failure.

#include "engine/run_plan.h"
#include "engine/run_record.h"

// The figures of a phase that moved bytes in steps of one block over a time.
void SetFigures(PhaseRecord& record, std::uint64_t movedBytes, std::uint32_t elapsedMs,
                std::int64_t operations);

// Latency as a record keeps it: in hundredths of a µs, as its JSON writes it, so that the text
// printed at the end of a run and the text made later from its file say the same.
constexpr int kRecordedLatencyDecimals = 2;
std::optional<LatencySummary> RecordedLatency(const std::optional<LatencySummary>& latency);

PhaseRecord RecordPhase(TimedPhase phase, const PhaseOutcome& outcome, const RunPlan& plan);
