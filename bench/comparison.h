#pragma once
// The comparison: Varnel and fio in alternating pairs on one directory, then Varnel's peak memory
// at the test size and four times it; prints the summary and writes the JSON. Returns the exit
// code: 0 when it measured (whether or not the targets were met), 77 for a smoke run without fio.

#include "bench/bench_options.h"

constexpr int kSkipExitCode = 77;

int RunComparison(const BenchOptions& options);
