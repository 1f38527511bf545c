#pragma once
// One phase at depth: N operations in flight on each of T threads, through io_uring where the
// system sets it up, otherwise on N x T threads with one synchronous operation each. A run's
// phases at --depth/--threads and each figure of a profile are one call of RunAtDepth.
//
// RunAtDepth runs on the calling thread (a window's worker thread may call it; it touches no
// widget) and starts its own I/O threads, all of them joined before it returns. It reports to a
// DepthSink on the calling thread about every 100 ms, sees the StopRequest within a fraction of a
// second, and returns only when every operation it submitted has completed or been cancelled and
// the file is closed.

#include "engine/depth_settings.h"
#include "engine/phase_outcome.h"
#include "engine/run_plan.h"
#include "engine/stop_request.h"
#include "platform/win_types.h"

#include <cstdint>

enum class AccessPattern {
    Sequential, // each thread moves one contiguous slice of the file in order
    Random,     // uniform block positions among the first regionBlocks
};

enum class TransferKind {
    Read,
    Write,
    ReadWrite, // alternate on each thread: write, read, write...
};

struct DepthJob {
    TimedPhase phase = TimedPhase::Read; // what progress and the outcome are told as
    AccessPattern access = AccessPattern::Sequential;
    TransferKind transfer = TransferKind::Read;
    std::int32_t blockSizeBytes = 0;
    std::uint64_t fileBlocks = 0;   // sequential: the slices cover blocks 0..fileBlocks-1
    std::uint64_t regionBlocks = 0; // random: positions fall among blocks 0..regionBlocks-1
    // Operations in all; 0 for as many as the duration allows. Sequential phases with a count
    // cover each slice once (the count is fileBlocks); with a duration they go round their slice.
    std::uint64_t operationCount = 0;
    std::uint32_t durationMs = 0; // 0: until operationCount are done
    DepthSettings depth;
    DWORD openFlags = 0; // the cache mode's flags (FILE_FLAG_NO_BUFFERING: direct I/O)
    bool create = false; // create or truncate the file first: the run's write phase
    bool flush = false;  // flush the written file inside the phase's time
    // What writes send: blockSizeBytes of test data, aligned for direct I/O. Every write sends
    // the same block, as the classic loop does.
    const char* writeData = nullptr;
    std::uint64_t seed = 0; // of the random positions; each thread draws its own sequence
};

// Which engines RunAtDepth may use.
enum class EngineChoice {
    Any,         // io_uring, and the threads when io_uring cannot be set up
    ThreadsOnly, // as if io_uring could not be set up
};

struct DepthProgress {
    TimedPhase phase = TimedPhase::Read;
    std::uint64_t operations = 0; // completed so far
    std::uint64_t bytes = 0;      // moved so far
    std::uint32_t elapsedMs = 0;  // since the file was opened (and its space allocated)
};

class DepthSink {
public:
    virtual ~DepthSink() = default;
    // On the calling thread, about every 100 ms while the phase runs.
    virtual void Progress(const DepthProgress& progress) = 0;
};

// Moves the job's blocks in the named file and times it. The outcome carries the engine that
// ran, the operations and bytes, the latency figures (submission to completion, every
// operation) and the samples; a failed operation ends the phase with the system's reason, as a
// failed transfer of the classic loop does.
PhaseOutcome RunAtDepth(const char* fileName, const DepthJob& job, DepthSink& sink,
                        const StopRequest& stop, EngineChoice choice = EngineChoice::Any);

// The job of one of a run's three phases at depth: the write and read move every block of the
// plan, the random phase the plan's operations within the file's first tenth.
DepthJob RunPhaseJob(TimedPhase phase, const RunPlan& plan, DepthSettings depth, bool readWrite,
                     const char* writeData, std::uint64_t seed);
