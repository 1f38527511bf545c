#include "engine/result_lines.h"

namespace {

// 1 KB per millisecond is 1000/1024 MB per second.
constexpr double kKBPerMsInMBPerS = 0.9765625;

QString ResultLine(std::int32_t megabytes, std::uint32_t elapsedMs, float rate) {
    const double seconds = elapsedMs * 0.001;
    return QString::asprintf("%dMB in %3.2fs = %3.1fMB per second", megabytes, seconds,
                             static_cast<double>(rate));
}

} // namespace

float SequentialRateMBPerS(std::uint32_t elapsedMs, std::int32_t testSizeKB) {
    return static_cast<float>(static_cast<double>(testSizeKB) / elapsedMs * kKBPerMsInMBPerS);
}

float RandomRateMBPerS(std::uint32_t elapsedMs, std::int32_t testSizeKB) {
    return static_cast<float>(static_cast<double>(testSizeKB) / elapsedMs * kKBPerMsInMBPerS * 0.1);
}

QString SequentialResultLine(std::uint32_t elapsedMs, std::int32_t testSizeKB) {
    return ResultLine(testSizeKB / 1024, elapsedMs, SequentialRateMBPerS(elapsedMs, testSizeKB));
}

QString RandomResultLine(std::uint32_t elapsedMs, std::int32_t testSizeKB) {
    return ResultLine(testSizeKB / 1024 / 10, elapsedMs, RandomRateMBPerS(elapsedMs, testSizeKB));
}

QString InterimText(std::int32_t measuredKB, std::uint32_t elapsedMs) {
    const std::uint32_t rate =
        elapsedMs == 0 ? 0 : static_cast<std::uint32_t>(measuredKB) / elapsedMs;
    return QString::asprintf("Measured thus far: %dKB in %dms = ~%dMB/s", measuredKB,
                             static_cast<std::int32_t>(elapsedMs), static_cast<std::int32_t>(rate));
}
