#pragma once
// What one run of either tool gave: a rate per phase, computed the same way for both (bytes
// moved over the phase's time, MB = 1,048,576 bytes), and what the run cost.

#include "engine/byte_units.h"
#include "engine/run_plan.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

enum Phase { kWritePhase, kReadPhase, kRandomPhase };
constexpr int kPhaseCount = 3;
constexpr std::array<const char*, kPhaseCount> kPhaseNames{"write", "read", "random"};

struct ToolRun {
    std::array<double, kPhaseCount> mbPerSecond{};
    // Varnel: the line the user reads; fio: its bytes and runtime, in the same words.
    std::array<QString, kPhaseCount> lines;
    std::uint64_t movedBytes = 0;
    // CPU of the three timed phases: for Varnel, the process around the click on Run; for fio,
    // its jobs' own figures (usr_cpu + sys_cpu over their runtime).
    double runCpuSeconds = 0;
    // CPU of the whole processes, start-up included (wait4).
    double processCpuSeconds = 0;
    long peakRssKB = 0; // Varnel's process (wait4); for fio the largest of its three processes
    // Varnel: the bytes each phase asked for, and those the test folder's block device read and
    // wrote during it by its own counters (other processes' I/O on it counts too). No device
    // name when the folder has none; no bytes when the counters could not be read.
    std::array<std::uint64_t, kPhaseCount> phaseBytes{};
    QString device;
    QString fileSystemType;
    std::array<std::optional<std::uint64_t>, kPhaseCount> deviceBytes{};
};

// The sizes of one run, as the window takes them; the counts are the run plan's.
struct RunSizes {
    int testSizeMB = 0;
    int blockSizeKB = 0;

    RunPlan Plan() const {
        RunSettings settings;
        settings.testSizeMB = testSizeMB;
        settings.blockSizeKB = blockSizeKB;
        return PlanRun(settings).value_or(RunPlan{});
    }
    std::int64_t BlockBytes() const { return Plan().blockSizeBytes; }
    std::int64_t BlockCount() const { return Plan().blockCount; }
    // The random phase: a tenth as many operations as the file has blocks, at least one.
    std::int64_t RandomOperations() const { return Plan().randomOperationCount; }
    std::uint64_t MovedBytes() const { return Plan().MovedBytes(); }
};
