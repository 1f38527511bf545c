#pragma once
// The bare loop in a process of its own for each run, as Varnel's runs have one: measured side
// by side, a long-lived process and a new one doing the same loop differ by a few per cent on a
// RAM-speed device, which is the size of difference the comparison looks for.

#include "bench/bench_options.h"
#include "bench/tool_run.h"

#include <QString>
#include <string>

// The child's part: runs the loop as the options say and prints its figures as one JSON line.
int RunBareOnce(const BenchOptions& options);

// The parent's part: starts benchProgram with --bare-once and reads its figures; throws
// BenchError with the child's own words when it fails.
ToolRun RunBareChild(const std::string& benchProgram, const QString& fileName,
                     const RunSizes& sizes, bool randomReadWrite, int nice);
