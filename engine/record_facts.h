#pragma once
// The facts of a record that are not measured: the program, the machine, the settings as given
// and when the run started and ended.

#include "engine/run_record.h"

// A record with the program's version, the host, the OS and kernel, the settings as given and
// the start time (now, UTC).
RunRecord StartRecord(const RunSettings& settings, int runs);
// Sets the end time (now, UTC) and settles what ran (below).
void EndRecord(RunRecord& record);
// The engine that carried the first phase (or figure) that ran, rather than the one asked for;
// and where the threads engine could not run the depth asked, the depth that ran, with the one
// asked kept beside it. A profile always runs at depth: io_uring unless a figure ran otherwise.
void SettleWhatRan(RunRecord& record);
