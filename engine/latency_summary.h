#pragma once
// The latency of a phase's operations, each from its submission to its completion: the figures a
// record, its text and the terminal show. Made by a LatencyHistogram when the phase ends.

#include <cstdint>
#include <optional>

struct LatencySummary {
    std::uint64_t count = 0; // operations measured
    double meanUs = 0;
    // Each percentile only where the count supports it: none where its rank would fall on the
    // largest sample (p99.9 of fewer than 1,000 operations is their maximum, not a percentile).
    std::optional<double> p50Us;
    std::optional<double> p90Us;
    std::optional<double> p99Us;
    std::optional<double> p999Us;
    std::optional<double> p9999Us;
    double maxUs = 0;
};
