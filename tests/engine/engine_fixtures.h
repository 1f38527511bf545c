#pragma once
// What the engine's tests share: a sink that records what a phase reported, a clock that moves
// only when read, and small real files in a folder of the test's own.

#include "engine/phase_clock.h"
#include "engine/progress_sink.h"
#include "engine/run_observer.h"
#include "engine/run_plan.h"
#include "engine/stop_request.h"
#include "platform/scratch_dir.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// A cached plan of blockCount 1 KB blocks (any file system takes cached 1 KB transfers).
inline RunPlan CachedKBPlan(std::int32_t blockCount) {
    RunSettings options;
    options.cacheMode = CacheMode::Enabled;
    return PlanPhases(blockCount, 1, options);
}

struct RecordingSink : ProgressSink {
    void PhaseStarting(TimedPhase, std::int32_t count) override { stepCount = count; }
    void Step(const PhaseProgress& progress) override { steps.push_back(progress); }
    void Pump(const PhaseProgress& progress) override { pumps.push_back(progress); }
    void Flushing() override { ++flushes; }

    std::int32_t stepCount = -1;
    std::vector<PhaseProgress> steps;
    std::vector<PhaseProgress> pumps;
    int flushes = 0;
};

// A sink that asks for a stop at the gauge point of one block, as Abort does between blocks.
struct SinkStoppingAtBlock : RecordingSink {
    SinkStoppingAtBlock(StopRequest& stop, std::int32_t stopAt) : stop(stop), stopAt(stopAt) {}
    void Step(const PhaseProgress& progress) override {
        RecordingSink::Step(progress);
        if (progress.index == stopAt) stop.Request();
    }

    StopRequest& stop;
    std::int32_t stopAt;
};

// A face that keeps what a whole run told it.
struct RecordingObserver : RunObserver {
    void PhaseStarting(TimedPhase, std::int32_t) override {}
    void Step(const PhaseProgress&) override {}
    void Pump(const PhaseProgress&) override {}
    void PhaseBeginning(TimedPhase phase, const RunPlan&) override { begun.push_back(phase); }
    void PhaseFinished(const PhaseRecord& record, const PhaseOutcome& outcome) override {
        records.push_back(record);
        outcomes.push_back(outcome);
    }

    std::vector<TimedPhase> begun;
    std::vector<PhaseRecord> records;
    std::vector<PhaseOutcome> outcomes;
};

// Each read of the tick moves it on by the step the test sets; the calendar stands at the seed.
// One clock per test process: the engine takes plain function pointers.
struct FakeClock {
    static inline DWORD nowMs = 0;
    static inline DWORD stepMs = 0;
    static inline std::uint32_t seconds = 0;
    static inline int reads = 0;

    static PhaseClock Make(DWORD msPerRead, std::uint32_t calendarSeconds = 0) {
        nowMs = 1000;
        stepMs = msPerRead;
        seconds = calendarSeconds;
        reads = 0;
        return {[] {
                    ++reads;
                    return nowMs += stepMs;
                },
                [] { return seconds; }};
    }
};

// A file of the given size, in bytes, of the byte 'v'.
inline bool MakeFile(const std::string& path, std::size_t sizeBytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const std::string data(sizeBytes, 'v');
    const bool written = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    close(fd);
    return written;
}
