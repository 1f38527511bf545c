#include "engine/curve_reading.h"

#include "engine/byte_units.h"
#include "engine/decimal_text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kGridMs = 100;
// Intervals on each side whose median speed an interval is held against for a stall: some five
// seconds at the engine's 100 ms samples, and few enough that a stall's own rare intervals
// never make up half.
constexpr std::size_t kStallNeighbours = 50;
// A split of a stretch is tried further where its two sides' means are this far apart; the
// merge of neighbours less than a quarter apart then settles what stays.
constexpr double kSplitRatio = 0.95;

struct Interval {
    std::uint32_t ms = 0;
    std::uint64_t bytes = 0;
    double Rate() const { return static_cast<double>(bytes) / ms; }
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The curve as intervals between samples; samples in the same millisecond join the next.
std::vector<Interval> Intervals(const std::vector<PhaseSample>& samples) {
    std::vector<Interval> intervals;
    PhaseSample previous;
    for (const PhaseSample& sample : samples) {
        if (sample.elapsedMs <= previous.elapsedMs || sample.bytes < previous.bytes) continue;
        intervals.push_back({sample.elapsedMs - previous.elapsedMs, sample.bytes - previous.bytes});
        previous = sample;
    }
    return intervals;
}

// How long each interval stood still: its time less what its bytes needed at the slower of the
// median speeds before and after it (a fall to a slower plateau is slow against one side only,
// and an interval's bytes before a stall began came at the speed around it).
std::vector<double> IdleMs(const std::vector<Interval>& intervals) {
    std::vector<double> idle(intervals.size(), 0);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        std::vector<double> before;
        std::vector<double> after;
        for (std::size_t j = i > kStallNeighbours ? i - kStallNeighbours : 0; j < i; ++j)
            before.push_back(intervals[j].Rate());
        for (std::size_t j = i + 1; j < intervals.size() && j <= i + kStallNeighbours; ++j)
            after.push_back(intervals[j].Rate());
        if (before.empty() && after.empty()) continue;
        const double slower = before.empty()  ? Median(after)
                              : after.empty() ? Median(before)
                                              : std::min(Median(before), Median(after));
        if (slower <= 0) continue;
        idle[i] = std::max(0.0, intervals[i].ms - static_cast<double>(intervals[i].bytes) / slower);
    }
    return idle;
}

// The curve with its stalls taken out: at each interval's end, the time outside stalls, the
// bytes written outside stalls (for the speed), and the real time and bytes (for positions).
struct ActiveCurve {
    std::vector<double> activeMs{0};
    std::vector<double> activeBytes{0};
    std::vector<double> realMs{0};
    std::vector<double> realBytes{0};

    void Add(const Interval& interval, bool stalled) {
        activeMs.push_back(activeMs.back() + (stalled ? 0 : interval.ms));
        activeBytes.push_back(activeBytes.back() + (stalled ? 0 : interval.bytes));
        realMs.push_back(realMs.back() + interval.ms);
        realBytes.push_back(realBytes.back() + interval.bytes);
    }
    double TotalMs() const { return activeMs.back(); }

    // The value of column at active time t, linear between the points; within a stall (many
    // points at one active time) its end.
    double At(const std::vector<double>& column, double t) const {
        const auto upper = std::upper_bound(activeMs.begin(), activeMs.end(), t);
        if (upper == activeMs.end()) return column.back();
        const auto k = static_cast<std::size_t>(upper - activeMs.begin());
        const double span = activeMs[k] - activeMs[k - 1];
        const double share = span > 0 ? (t - activeMs[k - 1]) / span : 1;
        return column[k - 1] + share * (column[k] - column[k - 1]);
    }
};

struct Stretch {
    std::size_t begin = 0; // grid points [begin, end)
    std::size_t end = 0;
    double level = 0;
};

class Segmenter {
public:
    Segmenter(const std::vector<double>& speeds, std::size_t shortest)
        : speeds_(speeds), shortest_(shortest), sums_(speeds.size() + 1, 0) {
        for (std::size_t i = 0; i < speeds.size(); ++i)
            sums_[i + 1] = sums_[i] + speeds[i];
    }

    // Splits at the point that best separates two means, for as long as the sides differ.
    void Split(std::size_t begin, std::size_t end, std::vector<std::size_t>& cuts) const {
        if (end - begin < 2 * shortest_) return;
        std::size_t best = 0;
        double bestGain = -1;
        for (std::size_t cut = begin + shortest_; cut + shortest_ <= end; ++cut) {
            const double left = Mean(begin, cut);
            const double right = Mean(cut, end);
            const double gain = static_cast<double>(cut - begin) * static_cast<double>(end - cut) *
                                (left - right) * (left - right);
            if (gain > bestGain) {
                bestGain = gain;
                best = cut;
            }
        }
        const double left = Mean(begin, best);
        const double right = Mean(best, end);
        if (std::max(left, right) <= 0 ||
            std::min(left, right) / std::max(left, right) > kSplitRatio)
            return;
        Split(begin, best, cuts);
        cuts.push_back(best);
        Split(best, end, cuts);
    }

    double Level(std::size_t begin, std::size_t end) const {
        return Median(std::vector<double>(speeds_.begin() + static_cast<std::ptrdiff_t>(begin),
                                          speeds_.begin() + static_cast<std::ptrdiff_t>(end)));
    }

private:
    double Mean(std::size_t begin, std::size_t end) const {
        return (sums_[end] - sums_[begin]) / static_cast<double>(end - begin);
    }

    const std::vector<double>& speeds_;
    std::size_t shortest_;
    std::vector<double> sums_;
};

// Joins neighbours less than a quarter apart, the closest pair first.
void MergeClose(std::vector<Stretch>& stretches, const Segmenter& segmenter) {
    for (;;) {
        std::size_t closest = stretches.size();
        double closestRatio = kFallRatio;
        for (std::size_t i = 0; i + 1 < stretches.size(); ++i) {
            const double low = std::min(stretches[i].level, stretches[i + 1].level);
            const double high = std::max(stretches[i].level, stretches[i + 1].level);
            const double ratio = high > 0 ? low / high : 1;
            if (ratio > closestRatio) {
                closestRatio = ratio;
                closest = i;
            }
        }
        if (closest == stretches.size()) return;
        stretches[closest].end = stretches[closest + 1].end;
        stretches[closest].level =
            segmenter.Level(stretches[closest].begin, stretches[closest].end);
        stretches.erase(stretches.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
}

// Stretches shorter than a plateau join the neighbour nearer their speed, the shortest first.
void AbsorbShort(std::vector<Stretch>& stretches, const Segmenter& segmenter,
                 std::size_t shortest) {
    while (stretches.size() > 1) {
        std::size_t briefest = stretches.size();
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            const std::size_t length = stretches[i].end - stretches[i].begin;
            if (length < shortest && (briefest == stretches.size() ||
                                      length < stretches[briefest].end - stretches[briefest].begin))
                briefest = i;
        }
        if (briefest == stretches.size()) return;
        const auto distance = [&](std::size_t other) {
            return std::abs(std::log(std::max(stretches[other].level, 1e-9) /
                                     std::max(stretches[briefest].level, 1e-9)));
        };
        std::size_t into = briefest == 0 ? 1 : briefest - 1;
        if (briefest > 0 && briefest + 1 < stretches.size() &&
            distance(briefest + 1) < distance(briefest - 1))
            into = briefest + 1;
        const std::size_t first = std::min(into, briefest);
        stretches[first].begin = std::min(stretches[into].begin, stretches[briefest].begin);
        stretches[first].end = std::max(stretches[into].end, stretches[briefest].end);
        stretches[first].level = segmenter.Level(stretches[first].begin, stretches[first].end);
        stretches.erase(stretches.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    }
}

// Stalls: runs of intervals that stood still for most of their time, at least a second idle
// in all.
std::vector<CurveStall> FindStalls(const std::vector<Interval>& intervals,
                                   const std::vector<double>& idleMs, std::vector<bool>& stalled) {
    std::vector<CurveStall> stalls;
    stalled.assign(intervals.size(), false);
    const auto standing = [&](std::size_t i) {
        return idleMs[i] >= kStallIdleShare * intervals[i].ms;
    };
    std::uint64_t bytes = 0;
    std::uint32_t ms = 0;
    for (std::size_t i = 0; i < intervals.size();) {
        if (!standing(i)) {
            bytes += intervals[i].bytes;
            ms += intervals[i].ms;
            ++i;
            continue;
        }
        std::size_t end = i;
        double idle = 0;
        CurveStall stall{bytes, ms, 0};
        while (end < intervals.size() && standing(end)) {
            idle += idleMs[end];
            bytes += intervals[end].bytes;
            ms += intervals[end].ms;
            ++end;
        }
        if (idle >= kShortestStallMs) {
            // The bytes of the stall's intervals came before it stood still.
            stall.atBytes = bytes;
            stall.lengthMs = static_cast<std::uint32_t>(std::lround(idle));
            stall.startMs = ms - stall.lengthMs;
            stalls.push_back(stall);
            std::fill(stalled.begin() + static_cast<std::ptrdiff_t>(i),
                      stalled.begin() + static_cast<std::ptrdiff_t>(end), true);
        }
        i = end;
    }
    return stalls;
}

std::string PercentText(double share) {
    return std::to_string(static_cast<long long>(std::lround(share * 100))) + " %";
}

} // namespace

CurveReading ReadCurve(const std::vector<PhaseSample>& samples) {
    CurveReading reading;
    const std::vector<Interval> intervals = Intervals(samples);
    if (intervals.empty()) return reading;
    std::vector<bool> stalled;
    reading.stalls = FindStalls(intervals, IdleMs(intervals), stalled);

    ActiveCurve curve;
    for (std::size_t i = 0; i < intervals.size(); ++i)
        curve.Add(intervals[i], stalled[i]);
    const double totalMs = curve.TotalMs();
    if (totalMs <= 0) return reading;

    // The speed over about a second around each point of the grid, in MB/s.
    const std::size_t points =
        std::max<std::size_t>(1, static_cast<std::size_t>(totalMs / kGridMs));
    const double stepMs = totalMs / static_cast<double>(points);
    std::vector<double> speeds(points);
    for (std::size_t j = 0; j < points; ++j) {
        const double centre = (static_cast<double>(j) + 0.5) * stepMs;
        const double from = std::max(0.0, centre - kCurveSmoothingMs / 2.0);
        const double to = std::min(totalMs, centre + kCurveSmoothingMs / 2.0);
        const double bytes = curve.At(curve.activeBytes, to) - curve.At(curve.activeBytes, from);
        speeds[j] =
            to > from ? bytes / static_cast<double>(kBytesPerMB) / ((to - from) / 1000.0) : 0;
    }

    const double shortestMs = std::max<double>(kShortestPlateauMs, kShortestPlateauShare * totalMs);
    const auto shortest = std::max<std::size_t>(1, static_cast<std::size_t>(shortestMs / stepMs));
    // Split finely (a stretch of the smoothing's length), then let the short stretches join
    // their neighbours: a slow first second joins the plateau after it.
    const auto finest =
        std::max<std::size_t>(1, static_cast<std::size_t>(kCurveSmoothingMs / stepMs));
    const Segmenter segmenter(speeds, finest);
    std::vector<std::size_t> cuts;
    segmenter.Split(0, points, cuts);
    std::vector<Stretch> stretches;
    std::size_t begin = 0;
    cuts.push_back(points);
    for (std::size_t cut : cuts) {
        stretches.push_back({begin, cut, segmenter.Level(begin, cut)});
        begin = cut;
    }
    MergeClose(stretches, segmenter);
    AbsorbShort(stretches, segmenter, shortest);
    MergeClose(stretches, segmenter);

    const auto realMs = [&](std::size_t point) {
        return static_cast<std::uint32_t>(
            std::llround(curve.At(curve.realMs, static_cast<double>(point) * stepMs)));
    };
    const auto realBytes = [&](std::size_t point) {
        return static_cast<std::uint64_t>(
            std::llround(curve.At(curve.realBytes, static_cast<double>(point) * stepMs)));
    };
    for (const Stretch& stretch : stretches)
        reading.plateaus.push_back({realBytes(stretch.begin), realBytes(stretch.end),
                                    realMs(stretch.begin), realMs(stretch.end), stretch.level});
    // The curve's own ends, not the grid's.
    reading.plateaus.front().startBytes = 0;
    reading.plateaus.front().startMs = 0;
    reading.plateaus.back().endBytes = static_cast<std::uint64_t>(curve.realBytes.back());
    reading.plateaus.back().endMs = static_cast<std::uint32_t>(curve.realMs.back());
    for (std::size_t i = 0; i + 1 < reading.plateaus.size(); ++i) {
        const CurvePlateau& from = reading.plateaus[i];
        const CurvePlateau& to = reading.plateaus[i + 1];
        if (to.mbPerSecond <= kFallRatio * from.mbPerSecond)
            reading.falls.push_back({to.startBytes, to.startMs, from.mbPerSecond, to.mbPerSecond});
    }
    return reading;
}

std::string CurveAmountText(std::uint64_t bytes) {
    if (bytes < kBytesPerGB) return FixedDecimal(Megabytes(bytes), 0) + " MB";
    const double gb = Gigabytes(bytes);
    return FixedDecimal(gb, gb < 99.95 ? 1 : 0) + " GB";
}

std::string CurveSpeedText(double mbPerSecond) {
    return FixedDecimal(mbPerSecond, mbPerSecond < 99.95 ? 1 : 0) + " MB/s";
}

std::string CurveSentence(const CurveReading& reading, std::optional<double> highestCelsius) {
    const std::vector<CurvePlateau>& plateaus = reading.plateaus;
    if (plateaus.empty()) return "no data written";
    std::string sentence;
    const CurvePlateau& start = plateaus.front();
    if (plateaus.size() == 1) {
        sentence = "steady: " + CurveSpeedText(start.mbPerSecond) + " throughout";
    } else {
        const CurvePlateau& next = plateaus[1];
        const bool fell = next.mbPerSecond < start.mbPerSecond;
        sentence = std::string(fell ? "fast for " : "slow for ") + CurveAmountText(start.endBytes) +
                   " at " + CurveSpeedText(start.mbPerSecond) + ", then " +
                   CurveSpeedText(next.mbPerSecond);
        if (fell)
            sentence += " (" + PercentText(next.mbPerSecond / start.mbPerSecond) + " of the start)";
        for (std::size_t i = 2; i < plateaus.size(); ++i)
            sentence += ", then " + CurveSpeedText(plateaus[i].mbPerSecond) + " after " +
                        CurveAmountText(plateaus[i].startBytes);
    }
    if (!reading.stalls.empty()) {
        const auto longest = std::max_element(
            reading.stalls.begin(), reading.stalls.end(),
            [](const CurveStall& a, const CurveStall& b) { return a.lengthMs < b.lengthMs; });
        const std::string seconds = FixedDecimal(longest->lengthMs / 1000.0, 1) + " s";
        sentence += reading.stalls.size() == 1 ? "; 1 stall of " + seconds
                                               : "; " + std::to_string(reading.stalls.size()) +
                                                     " stalls, the longest " + seconds;
    }
    if (highestCelsius)
        sentence += "; highest temperature " + FixedDecimal(*highestCelsius, 0) + " \u00B0C";
    return sentence;
}
