#pragma once
// The median MB/s of a phase over a record's complete runs: what --runs reports and what
// compare sets side by side.

#include "engine/run_record.h"

#include <optional>
#include <vector>

// The middle value; of an even count, the mean of the middle two. None of no values.
std::optional<double> MedianOfValues(std::vector<double> values);

// The median of the phase's MB/s, each to the decimal its line prints, over the runs that completed
// all three phases; none when no run completed.
std::optional<double> MedianMBPerSecond(const RunRecord& record, TimedPhase phase);
