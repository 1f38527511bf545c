#pragma once
// The points the Speed over time window draws from a record: plain numbers from the samples,
// apart from the charts that draw them, so that any record a file holds can be turned into them.

#include "engine/run_record.h"

#include <QPointF>
#include <vector>

// The points of a phase's curve: at each sample's second, the MB/s (MB = 1048576 bytes) over the
// interval since the previous point's sample (the phase's start for the first). A sample less
// than 50 ms after that has no point of its own: its interval joins the next one, and the
// phase's totals join the last interval.
std::vector<QPointF> SpeedPoints(const PhaseRecord& phase);

// The points of a sustained write's curve: at the GB written (2^30 bytes) by each sample, the
// MB/s over the interval since the previous point, as SpeedPoints joins short intervals.
std::vector<QPointF> WrittenSpeedPoints(const PhaseRecord& write);
