#pragma once
// The sustained write's progress on a terminal: one line on standard error, redrawn in place,
// with the GB written of the total, the speed over the last second, the elapsed time and the
// time left at that speed; elsewhere nothing.

#include "engine/progress_sink.h"

#include <cstdint>
#include <deque>
#include <string>

class SustainedProgress : public ProgressSink {
public:
    SustainedProgress(bool shown, std::uint64_t totalBytes, std::int32_t blockSizeBytes)
        : shown_(shown), totalBytes_(totalBytes), blockSizeBytes_(blockSizeBytes) {}
    ~SustainedProgress() override { Clear(); }

    void PhaseStarting(TimedPhase, std::int32_t) override {}
    void Step(const PhaseProgress& progress) override { Draw(progress); }
    void Pump(const PhaseProgress& progress) override { Draw(progress); }
    void Clear();

private:
    void Draw(const PhaseProgress& progress);

    bool shown_;
    std::uint64_t totalBytes_;
    std::int32_t blockSizeBytes_;
    bool drawn_ = false;
    struct Point {
        std::uint32_t elapsedMs;
        std::uint64_t bytes;
    };
    std::deque<Point> lastSecond_;
};

// "0:07", "12:34", "1:02:03".
std::string DurationText(std::uint64_t seconds);
// "12.3 of 123.4 GB  512 MB/s  1:23 elapsed  4:56 left": what the line says.
std::string SustainedProgressText(std::uint64_t doneBytes, std::uint64_t totalBytes,
                                  double mbPerSecond, std::uint32_t elapsedMs);
