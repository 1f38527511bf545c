#pragma once
// The facts of a record that are not measured: the program, the machine, the settings as given
// and when the run started and ended.

#include "engine/run_record.h"

// A record with the program's version, the host, the OS and kernel, the settings as given and
// the start time (now, UTC).
RunRecord StartRecord(const RunSettings& settings, int runs);
// Sets the end time (now, UTC).
void EndRecord(RunRecord& record);
