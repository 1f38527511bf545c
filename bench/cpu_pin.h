#pragma once
// One CPU for every contender. The CPUs of a virtual machine need not be equally fast (on one
// machine here the second ran the same loop 25-40 % slower than the first), and a process stays
// on the CPU it started on for seconds at a time: unpinned, a round's ratio was as much the
// CPUs' as the programs'.

#include <optional>

// Pins this thread, and so every process it starts afterwards, to the requested CPU or, without
// one, to the lowest-numbered CPU it may run on. Returns that CPU. Throws BenchError when the CPU
// is not one this process may run on.
int PinToOneCpu(std::optional<int> requestedCpu);
