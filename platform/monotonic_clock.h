#pragma once
// The monotonic clock in nanoseconds, for the latency of each operation: one vDSO read, no
// system call, so a per-operation read leaves the loop's pace as it is.

#include <cstdint>
#include <ctime>

inline std::uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}
