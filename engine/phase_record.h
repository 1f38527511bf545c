#pragma once
// A phase's outcome as the run's record keeps it: the bytes it moved, its rate, operations per
// second and time per operation, its line, and the system's reason after a failure.

#include "engine/run_plan.h"
#include "engine/run_record.h"

// The figures of a phase that moved bytes in steps of one block over a time: from its ns where
// the phase read them (a phase of a few ms is otherwise off by a tenth), from its ms otherwise.
void SetFigures(PhaseRecord& record, std::uint64_t movedBytes, std::uint32_t elapsedMs,
                std::optional<std::uint64_t> elapsedNs, std::int64_t operations);

// The outcome's ns, where it has them.
std::optional<std::uint64_t> ElapsedNsOf(const PhaseOutcome& outcome);

// The result line of a done phase, from its ns where it has them.
std::string DoneLine(const PhaseRecord& record);

// Below this a phase's figures are too short to trust: a tick, a flush or a scheduling delay is a
// large share of them.
constexpr double kShortestTrustedSeconds = 0.5;

// Latency as a record keeps it: in hundredths of a µs, as its JSON writes it, so that the text
// printed at the end of a run and the text made later from its file say the same.
constexpr int kRecordedLatencyDecimals = 2;
std::optional<LatencySummary> RecordedLatency(const std::optional<LatencySummary>& latency);

PhaseRecord RecordPhase(TimedPhase phase, const PhaseOutcome& outcome, const RunPlan& plan);
