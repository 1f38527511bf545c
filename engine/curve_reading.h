#pragma once
// A long write's curve read for the user: its plateaus, where the speed fell between them, and
// the stalls (the speed near zero for a second or more, as a throttling disk does), said in one
// sentence. A pure function of the samples, so it reads a saved record as it read the run.

#include "engine/phase_outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A stretch of the curve at one speed: the median of the speed over about a second.
struct CurvePlateau {
    std::uint64_t startBytes = 0;
    std::uint64_t endBytes = 0;
    std::uint32_t startMs = 0;
    std::uint32_t endMs = 0;
    double mbPerSecond = 0;
};

// Where a plateau ends in one at least a quarter slower.
struct CurveFall {
    std::uint64_t atBytes = 0;
    std::uint32_t atMs = 0;
    double fromMBPerSecond = 0;
    double toMBPerSecond = 0;
};

// The disk standing still for at least a second: intervals that spent most of their time on
// nothing, against the slower of the speeds around them.
struct CurveStall {
    std::uint64_t atBytes = 0;
    std::uint32_t startMs = 0;
    std::uint32_t lengthMs = 0;
};

struct CurveReading {
    std::vector<CurvePlateau> plateaus; // in order; none for an empty curve
    std::vector<CurveFall> falls;       // in order
    std::vector<CurveStall> stalls;     // in order
};

// The rules, named for the tests and the documentation.
// The speed is smoothed over this window, centred on each point of a 100 ms grid.
constexpr std::uint32_t kCurveSmoothingMs = 1000;
// A plateau lasts at least this long, and at least kShortestPlateauShare of the curve's time
// outside stalls: a shorter change is noise, a disk's housekeeping or a slow start, and joins
// the neighbouring plateau nearer its speed.
constexpr std::uint32_t kShortestPlateauMs = 3000;
constexpr double kShortestPlateauShare = 0.02;
// Neighbouring plateaus less than a quarter apart are one; a fall is at least a quarter lower.
constexpr double kFallRatio = 0.75;
// An interval stands still when this share of its time is more than its bytes needed.
constexpr double kStallIdleShare = 0.5;
constexpr std::uint32_t kShortestStallMs = 1000;

// samples: (elapsed ms, bytes done) in order, as a phase records them; the start (0, 0) is
// implied.
CurveReading ReadCurve(const std::vector<PhaseSample>& samples);

// "fast for 42.1 GB at 2110 MB/s, then 482 MB/s (23 % of the start)", "… then 310 MB/s after
// 180 GB", "steady: 480 MB/s throughout", with the stalls and the highest temperature where
// there are any; "no data written" for an empty reading.
std::string CurveSentence(const CurveReading& reading, std::optional<double> highestCelsius);

// Sizes and speeds as the sentence prints them: "195 MB", "42.1 GB", "180 GB"; "8.2 MB/s",
// "482 MB/s". MB and GB are 2^20 and 2^30 bytes, as the result lines count them.
std::string CurveAmountText(std::uint64_t bytes);
std::string CurveSpeedText(double mbPerSecond);
