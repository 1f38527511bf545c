#pragma once
// varnel-cli --csv: a record's samples as CSV for a spreadsheet, one row per sample with the
// rate over the interval since the phase's previous sample.

#include "engine/run_record.h"

#include <string>

// "run,phase,ms,bytes,mbPerSecond" and a row per sample: the run counted from 1, the phase's
// name, its elapsed ms and bytes done by then, and the MB/s (MB = 1048576 bytes) between the
// previous sample (the phase's start for the first) and this one, with one decimal; empty when
// no millisecond passed between them. A profile's record: "figure,ms,bytes,mbPerSecond", the
// figure named as its table row is.
std::string SamplesCsv(const RunRecord& record);
