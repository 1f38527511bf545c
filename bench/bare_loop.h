#pragma once
// The barest QD1 loop, the bench's own yardstick for what any program can get: for each phase,
// open, then write or read block after block (or pread at random blocks of the file's first
// tenth), then close, timed around it all, with direct I/O and nothing else in the loop.

#include "bench/tool_run.h"

#include <QString>

// Runs the three phases on fileName at the nice value given (the Varnel run's), and deletes the
// file; throws BenchError when a transfer fails or falls short.
ToolRun RunBareLoop(const QString& fileName, const RunSizes& sizes, bool randomReadWrite, int nice);
