#include "engine/result_lines.h"

#include <cstdio>

namespace {

// 1 KB per millisecond is 1000/1024 MB per second.
constexpr double kKBPerMsInMBPerS = 0.9765625;

} // namespace

float RateMBPerSecond(std::uint64_t movedBytes, std::uint32_t elapsedMs) {
    if (elapsedMs == 0) return 0.0f;
    // Through KB, exactly, so that whole-KB figures round as they always have.
    const double movedKB = static_cast<double>(movedBytes) / 1024.0;
    return static_cast<float>(movedKB / elapsedMs * kKBPerMsInMBPerS);
}

std::string ResultLine(std::uint64_t movedBytes, std::uint32_t elapsedMs) {
    const double seconds = elapsedMs * 0.001;
    char line[128];
    std::snprintf(line, sizeof line, "%dMB in %3.2fs = %3.1fMB per second",
                  static_cast<std::int32_t>(movedBytes / kBytesPerMB), seconds,
                  static_cast<double>(RateMBPerSecond(movedBytes, elapsedMs)));
    return line;
}

std::string InterimText(std::int32_t measuredKB, std::uint32_t elapsedMs) {
    const std::uint32_t rate =
        elapsedMs == 0 ? 0 : static_cast<std::uint32_t>(measuredKB) / elapsedMs;
    char text[128];
    std::snprintf(text, sizeof text, "Measured thus far: %dKB in %dms = ~%dMB/s", measuredKB,
                  static_cast<std::int32_t>(elapsedMs), static_cast<std::int32_t>(rate));
    return text;
}
