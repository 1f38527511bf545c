/*
 * Turns bytes moved and elapsed time into a rate in MB per second and into the texts built from
 * it. Both result lines work out their rate first and hand it with the seconds to one formatter,
 * so the ms and ns forms read alike. The interim text does its own whole-number division instead.
 */
#include "engine/result_lines.h"

#include <cstdio>

namespace {

// 1 KB per millisecond is 1000/1024 MB per second.
constexpr double kKBPerMsInMBPerS = 0.9765625;
constexpr double kNsPerMs = 1'000'000.0;

// The MB figure drops any part of a MB, while the rate comes from the full byte count, so the
// printed numbers need not divide out exactly.
std::string LineOf(std::uint64_t movedBytes, double seconds, float mbPerSecond) {
    char line[128];
    std::snprintf(line, sizeof line, "%dMB in %3.2fs = %3.1fMB per second",
                  static_cast<std::int32_t>(movedBytes / kBytesPerMB), seconds,
                  static_cast<double>(mbPerSecond));
    return line;
}

} // namespace

float RateMBPerSecond(std::uint64_t movedBytes, std::uint32_t elapsedMs) {
    // Without this a zero time would divide by zero and print as inf or nan.
    if (elapsedMs == 0) return 0.0f;
    // Through KB, exactly, so that whole-KB figures round as they always have.
    const double movedKB = static_cast<double>(movedBytes) / 1024.0;
    // 1024 MB in 12340 ms: 1048576 KB / 12340 = 84.97 KB per ms, times 0.9765625 = 82.98, printed
    // as 83.0.
    return static_cast<float>(movedKB / elapsedMs * kKBPerMsInMBPerS);
}

float RateMBPerSecondNs(std::uint64_t movedBytes, std::uint64_t elapsedNs) {
    if (elapsedNs == 0) return 0.0f;
    const double movedKB = static_cast<double>(movedBytes) / 1024.0;
    return static_cast<float>(movedKB / (static_cast<double>(elapsedNs) / kNsPerMs) *
                              kKBPerMsInMBPerS);
}

std::string ResultLine(std::uint64_t movedBytes, std::uint32_t elapsedMs) {
    return LineOf(movedBytes, elapsedMs * 0.001, RateMBPerSecond(movedBytes, elapsedMs));
}

std::string ResultLineNs(std::uint64_t movedBytes, std::uint64_t elapsedNs) {
    return LineOf(movedBytes, static_cast<double>(elapsedNs) / (kNsPerMs * 1000.0),
                  RateMBPerSecondNs(movedBytes, elapsedNs));
}

std::string InterimText(std::int32_t measuredKB, std::uint32_t elapsedMs) {
    // Whole division: 5000 KB in 3000 ms gives 1, and less than 1 KB per ms gives 0. The cast to
    // unsigned needs a measuredKB that is not negative.
    const std::uint32_t rate =
        elapsedMs == 0 ? 0 : static_cast<std::uint32_t>(measuredKB) / elapsedMs;
    char text[128];
    std::snprintf(text, sizeof text, "Measured thus far: %dKB in %dms = ~%dMB/s", measuredKB,
                  static_cast<std::int32_t>(elapsedMs), static_cast<std::int32_t>(rate));
    return text;
}
