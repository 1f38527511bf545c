#pragma once
// The files a run or a profile writes its record to: the JSON (--json), the text block (--text)
// and the samples as CSV (--csv), each to its file or to standard output for "-".

#include "cli/cli_options.h"
#include "engine/run_record.h"

// False after saying on standard error which file could not be written.
bool WriteRecordOutputs(const CliOptions& options, const RunRecord& record);
