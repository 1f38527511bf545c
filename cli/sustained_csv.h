#pragma once
// varnel-cli sustained --csv: the write's curve for a spreadsheet, against the GB written.

#include "engine/run_record.h"

#include <string>

// "ms,bytes,gbWritten,mbPerSecond" and a row per sample of the record's write: its elapsed ms,
// the bytes written by then, those bytes in GB (2^30 bytes, three decimals) and the MB/s
// (2^20 bytes) since the previous sample, with one decimal; empty when no millisecond passed.
std::string SustainedCsv(const RunRecord& record);
