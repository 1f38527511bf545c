#pragma once
// What a timed phase ended with: its time, an abort with the figures so far, or a failed open or
// transfer with the system's reason.

#include "engine/depth_settings.h"
#include "engine/latency_summary.h"
#include "platform/win_types.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class TimedPhase { Write, Read, Random };

// One point of a phase's curve: the phase's elapsed time and the bytes done by then.
struct PhaseSample {
    std::uint32_t elapsedMs = 0;
    std::uint64_t bytes = 0;
};

enum class PhaseEnd { Done, Aborted, OpenFailed, TransferFailed };

struct PhaseOutcome {
    PhaseEnd end = PhaseEnd::Done;
    // Done: the measured time, at least 1 ms. Aborted: the time until the abort was seen.
    DWORD elapsedMs = 0;
    // The same time on the monotonic clock, in ns (0 where a test's tick stands in for the
    // clocks). Rates come from it when it is there: a phase of a few milliseconds is otherwise
    // off by a tenth.
    std::uint64_t elapsedNs = 0;
    // Aborted: the KB measured so far, one operation fewer than were performed.
    std::int32_t measuredKB = 0;
    // OpenFailed, TransferFailed: the system's reason; 0 when a transfer fell short without one.
    DWORD error = 0;
    // TransferFailed: the failed operation was a write (or the flush).
    bool writing = false;
    // OpenFailed: the file system refused uncached (direct) access to the file.
    bool directIoRefused = false;
    // Bytes the folder's block device read and wrote from just before the open to just after
    // the close, outside the measured time; none when the folder has no device or no meter ran.
    std::optional<std::uint64_t> deviceBytes;
    // The same, read and written apart.
    std::optional<std::uint64_t> deviceReadBytes;
    std::optional<std::uint64_t> deviceWrittenBytes;
    // Done, Aborted: the bytes done about every 100 ms, taken where the loop reads the tick for
    // its events; the last is the phase's end, with its time and the bytes it really moved
    // (after an abort one block more than measuredKB). They never decrease.
    std::vector<PhaseSample> samples;
    // The engine that carried the phase's operations.
    IoEngine engine = IoEngine::Classic;
    // Threads: why io_uring could not be set up (the system's reason).
    DWORD uringError = 0;
    // Done, Aborted: the latency of the operations that completed; none before the first.
    std::optional<LatencySummary> latency;
    // Done, Aborted at depth: operations completed and bytes moved (a count or a duration
    // decides them there; the classic loop's follow from the plan).
    std::uint64_t operations = 0;
    std::uint64_t bytes = 0;
    // A write at depth into a new file: whether its space was allocated before the timed writes
    // (true), or the file only given its length where the file system cannot allocate (false);
    // none for other phases.
    std::optional<bool> spaceAllocated;
    // At depth: what actually ran. The threads engine caps its threads, so it may run fewer
    // operations in flight on each thread than were asked.
    DepthSettings depthRan;
    // The average number of operations the device had queued over the same stretch as
    // deviceBytes (its time-in-queue over the wall time, as iostat's aqu-sz); none without one.
    std::optional<double> deviceQueueDepth;

    bool Done() const { return end == PhaseEnd::Done; }
};

// A phase that failed (OpenFailed, TransferFailed) with the system's reason, and whether the
// failed operation was a write.
PhaseOutcome FailedPhase(PhaseEnd end, DWORD error, bool writing);

// The three in the order a run times them.
constexpr TimedPhase kTimedPhases[] = {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random};

const char* PhaseName(TimedPhase phase); // "write", "read", "random"
// The label of the phase's result field: "Sequential write:", "Sequential read:", "Random access:".
const char* PhaseLabel(TimedPhase phase);
