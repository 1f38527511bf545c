// The phase at depth on the caller's thread: opens the file, starts the issuers, reports
// progress about every 100 ms while they run, joins them, flushes and closes, and tells what
// happened with the merged latency figures.
#include "engine/depth_phase.h"

#include "engine/depth_work.h"
#include "platform/aligned_buffer.h"
#include "platform/monotonic_clock.h"
#include "platform/positional_io.h"
#include "platform/uring_queue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;
// The read buffers of a phase together stay within this; beyond it operations share them (a
// benchmark discards what it reads).
constexpr std::uint64_t kReadBufferBudgetBytes = 64u << 20;

DWORD AccessOf(TransferKind transfer) {
    switch (transfer) {
    case TransferKind::Read:
        return GENERIC_READ;
    case TransferKind::Write:
        return GENERIC_WRITE;
    case TransferKind::ReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    }
    return GENERIC_READ;
}

std::uint32_t ElapsedMs(std::uint64_t startNs, std::uint64_t nowNs) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>((nowNs - startNs) / kNsPerMs, 0xFFFFFFFFu));
}

// Threads that end tell the phase's thread, which otherwise wakes for its progress reports.
class Finishing {
public:
    explicit Finishing(unsigned running) : running_(running) {}
    void OneEnded() {
        {
            const std::lock_guard lock(mutex_);
            --running_;
        }
        ended_.notify_one();
    }
    void NotStarted(unsigned count) {
        const std::lock_guard lock(mutex_);
        running_ -= count;
    }
    // True when all have ended.
    bool WaitFor(std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, interval, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    unsigned running_;
};

} // namespace

PhaseOutcome RunAtDepth(const char* fileName, const DepthJob& job, DepthSink& sink,
                        const StopRequest& stop, EngineChoice choice) {
    const bool writes = job.transfer != TransferKind::Read;
    UniqueHandle file(CreateFileA(fileName, AccessOf(job.transfer), 0, nullptr,
                                  job.create ? CREATE_ALWAYS : OPEN_EXISTING, job.openFlags,
                                  nullptr));
    if (!file) {
        PhaseOutcome outcome = FailedPhase(PhaseEnd::OpenFailed, GetLastError(), writes);
        outcome.directIoRefused = (job.openFlags & FILE_FLAG_NO_BUFFERING) != 0 &&
                                  outcome.error == ERROR_INVALID_PARAMETER;
        return outcome;
    }
    const std::uint64_t blockBytes = static_cast<std::uint64_t>(job.blockSizeBytes);
    // Writes at depth land in space allocated before the clock's phase rather than each
    // extending the file or filling a hole: ext4 allocates under an exclusive lock, and writes
    // into holes queue behind one another far below the depth asked.
    std::optional<bool> spaceAllocated;
    if (job.create) {
        bool allocated = false;
        if (!AllocateFileSpace(file.get(), job.fileBlocks * blockBytes, &allocated))
            return FailedPhase(PhaseEnd::TransferFailed, GetLastError(), true);
        spaceAllocated = allocated;
    }
    // The time is the transfers' own: the allocation above is no write and stays out of it.
    const std::uint64_t startNs = MonotonicNs();

    DWORD uringReason = choice == EngineChoice::Any ? ProbeUring() : ENOSYS;
    const IoEngine engine = uringReason == 0 ? IoEngine::IoUring : IoEngine::Threads;
    const auto threads = static_cast<unsigned>(job.depth.threads);
    const auto depth = static_cast<unsigned>(job.depth.depth);
    const unsigned perSlice =
        engine == IoEngine::IoUring
            ? 1
            : static_cast<unsigned>(std::max<std::int64_t>(
                  1, std::min<std::int64_t>(depth, kMostEngineThreads / threads)));
    const unsigned issuers = threads * perSlice;

    DepthWork work(job, file.get(), stop, startNs, issuers);
    // Each slice's read buffers: one per operation in flight, within the budget.
    const std::uint64_t buffersPerSlice = std::clamp<std::uint64_t>(
        kReadBufferBudgetBytes / (blockBytes * threads), 1, std::max(depth, perSlice));
    std::vector<AlignedBuffer> buffers;
    for (unsigned i = 0; i < threads; ++i) {
        // A slice that only writes sends the job's data; it keeps one read buffer all the same.
        const std::uint64_t count = job.transfer == TransferKind::Write ? 1 : buffersPerSlice;
        for (std::uint64_t j = 0; j < count; ++j) {
            buffers.push_back(AllocateAligned(blockBytes));
            if (!buffers.back()) return FailedPhase(PhaseEnd::TransferFailed, ENOMEM, false);
            work.Slice(i).readBuffers.push_back(buffers.back().get());
        }
    }

    Finishing finishing(issuers);
    std::vector<std::thread> running;
    running.reserve(issuers);
    try {
        for (unsigned slice = 0; slice < threads; ++slice)
            for (unsigned k = 0; k < perSlice; ++k) {
                const unsigned issuer = slice * perSlice + k;
                running.emplace_back([&work, &finishing, engine, slice, issuer, k] {
                    if (engine == IoEngine::IoUring) {
                        UringQueue queue;
                        RunUringIssuer(work, slice, queue);
                    } else
                        RunSyncIssuer(work, slice, issuer, k);
                    finishing.OneEnded();
                });
            }
    } catch (const std::system_error& error) {
        work.Fail(static_cast<DWORD>(error.code().value()), false);
        finishing.NotStarted(issuers - static_cast<unsigned>(running.size()));
    }

    // Progress and the curve's points while the issuers run.
    std::vector<PhaseSample> samples;
    samples.reserve(256);
    const auto report = [&] {
        DepthProgress progress;
        progress.phase = job.phase;
        for (unsigned i = 0; i < issuers; ++i) {
            progress.operations += work.Tally(i).operations.load(std::memory_order_relaxed);
            progress.bytes += work.Tally(i).bytes.load(std::memory_order_relaxed);
        }
        progress.elapsedMs = ElapsedMs(startNs, MonotonicNs());
        return progress;
    };
    while (!finishing.WaitFor(std::chrono::milliseconds(100))) {
        const DepthProgress progress = report();
        samples.push_back({progress.elapsedMs, progress.bytes});
        sink.Progress(progress);
    }
    for (std::thread& thread : running)
        thread.join();

    const DepthProgress totals = report();
    const bool complete =
        job.durationMs != 0 ? !stop.Requested() : totals.operations == job.operationCount;
    if (work.Failed())
        return FailedPhase(PhaseEnd::TransferFailed, work.FailureError(), work.FailureWriting());
    if (complete && job.flush && !FlushFileBuffers(file.get()))
        return FailedPhase(PhaseEnd::TransferFailed, GetLastError(), true);
    file.reset();

    PhaseOutcome outcome;
    outcome.end = complete ? PhaseEnd::Done : PhaseEnd::Aborted;
    outcome.engine = engine;
    outcome.operations = totals.operations;
    outcome.bytes = totals.bytes;
    const std::uint64_t endNs = MonotonicNs();
    const std::uint32_t elapsedMs = ElapsedMs(startNs, endNs);
    // A phase done within a millisecond still took time: it never reads as an abort.
    outcome.elapsedMs = complete ? std::max<std::uint32_t>(elapsedMs, 1) : elapsedMs;
    outcome.elapsedNs = std::max<std::uint64_t>(endNs - startNs, 1);
    outcome.spaceAllocated = spaceAllocated;
    outcome.depthRan = {static_cast<std::int32_t>(engine == IoEngine::IoUring ? depth : perSlice),
                        static_cast<std::int32_t>(threads)};
    outcome.measuredKB = static_cast<std::int32_t>(std::min<std::uint64_t>(
        totals.bytes / 1024, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
    samples.push_back({outcome.elapsedMs, totals.bytes});
    outcome.samples = std::move(samples);
    LatencyHistogram latency;
    for (unsigned i = 0; i < issuers; ++i)
        latency.Merge(work.Tally(i).latency);
    if (latency.Count() > 0) outcome.latency = latency.Summary();
    outcome.uringError = engine == IoEngine::Threads ? uringReason : 0;
    return outcome;
}
