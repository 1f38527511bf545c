#pragma once
// Varnel's side of the comparison at depth, in a process of its own: the engine's own three
// phases of a run at depth on one test file, each timed for the shape's seconds instead of
// counted. Between the write and the reads the file is written in full outside every clock, so
// that no read lands in space the timed write had no time to reach, as fio's read jobs lay out
// their file in full before theirs.

#include "bench/bench_options.h"
#include "bench/depth_run.h"
#include "engine/depth_phase.h"

#include <QJsonObject>
#include <cstdint>

// The run's phase job at the shape's depth, direct I/O, ended by the shape's seconds.
DepthJob TimedDepthJob(Phase phase, const DepthShape& shape, const char* writeData,
                       std::uint64_t seed);

// What one timed phase gave, as the line's entry that VarnelDepthFigures reads.
QJsonObject TimedPhaseJson(const PhaseOutcome& outcome);

// The --varnel-at-depth-once role: the three timed phases in options.directory, their figures
// printed on standard output as one JSON line (up to the first that failed, which says why); the
// test file is deleted on every path, a termination signal included. Returns the exit code.
int RunVarnelAtDepthOnce(const BenchOptions& options);
