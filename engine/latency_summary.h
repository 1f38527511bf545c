#pragma once
// The latency of a phase's operations, each from its submission to its completion: the figures a
// record, its text and the terminal show. Made by a LatencyHistogram when the phase ends.

#include <cstdint>

struct LatencySummary {
    std::uint64_t count = 0; // operations measured
    double meanUs = 0;
    double p50Us = 0;
    double p90Us = 0;
    double p99Us = 0;
    double p999Us = 0;
    double p9999Us = 0;
    double maxUs = 0;
};
