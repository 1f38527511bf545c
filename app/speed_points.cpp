#include "app/speed_points.h"

#include "engine/byte_units.h"

#include <cmath>
#include <cstdint>

namespace {

// Shorter intervals than this are joined to the next: the rate over a few milliseconds is noise.
constexpr std::uint32_t kShortestIntervalMs = 50;

} // namespace

std::vector<QPointF> SpeedPoints(const PhaseRecord& phase) {
    std::vector<QPointF> points;
    const auto rate = [](const PhaseSample& from, const PhaseSample& to) {
        return QPointF(to.elapsedMs / 1000.0, Megabytes(to.bytes - from.bytes) /
                                                  ((to.elapsedMs - from.elapsedMs) / 1000.0));
    };
    // The interval each point covers starts at `from`; `before` started the previous point's.
    PhaseSample before;
    PhaseSample from;
    bool pending = false;
    for (const PhaseSample& sample : phase.samples) {
        if (sample.bytes < from.bytes) continue;
        if (sample.elapsedMs >= from.elapsedMs + kShortestIntervalMs) {
            points.push_back(rate(from, sample));
            before = from;
            from = sample;
            pending = false;
        } else {
            pending = true;
        }
    }
    if (!pending) return points;
    // The phase's totals close the last interval, often a moment after the sample before them:
    // their few bytes over a millisecond would draw a spike, so they extend the last interval.
    const PhaseSample& last = phase.samples.back();
    if (!points.empty()) {
        points.pop_back();
        from = before;
    }
    if (last.elapsedMs > from.elapsedMs && last.bytes >= from.bytes)
        points.push_back(rate(from, last));
    return points;
}

std::vector<QPointF> WrittenSpeedPoints(const PhaseRecord& write) {
    // SpeedPoints' seconds stand for the sample whose interval ends there; that sample's bytes
    // are where the point goes.
    std::vector<QPointF> points = SpeedPoints(write);
    std::size_t sample = 0;
    for (QPointF& point : points) {
        const auto ms = static_cast<std::uint32_t>(std::llround(point.x() * 1000.0));
        while (sample + 1 < write.samples.size() && write.samples[sample].elapsedMs < ms)
            ++sample;
        point.setX(Gigabytes(write.samples.empty() ? 0 : write.samples[sample].bytes));
    }
    return points;
}
