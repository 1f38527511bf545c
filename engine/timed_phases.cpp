#include "engine/timed_phases.h"

#include "engine/generator.h"
#include "engine/latency_histogram.h"
#include "platform/aligned_buffer.h"
#include "platform/file_api.h"
#include "platform/monotonic_clock.h"
#include "platform/system_api.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

DWORD TickCount() {
    return GetTickCount();
}

std::uint32_t CalendarSeconds() {
    return static_cast<std::uint32_t>(std::time(nullptr));
}

// Moves to a block's start; offsets are 64-bit, so blocks past 2 GiB are reached too.
bool SeekBlock(HANDLE file, std::int32_t blockSizeBytes, std::uint32_t blockIndex) {
    const std::int64_t offsetBytes = static_cast<std::int64_t>(blockSizeBytes) * blockIndex;
    LONG high = static_cast<LONG>(offsetBytes >> 32);
    SetLastError(0);
    const DWORD low =
        SetFilePointer(file, static_cast<LONG>(offsetBytes & 0xFFFFFFFF), &high, FILE_BEGIN);
    // The low part of a valid position can look like the failure value; the error tells.
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != 0);
}

void AddLatency(PhaseOutcome& outcome, const LatencyHistogram& latency, std::uint64_t operations,
                DWORD blockBytes) {
    outcome.operations = operations;
    outcome.bytes = operations * blockBytes;
    if (latency.Count() > 0) outcome.latency = latency.Summary();
}

} // namespace

PhaseClock SystemClock() {
    return {&TickCount, &CalendarSeconds, &MonotonicNs};
}

struct PhaseRunner::Job {
    TimedPhase phase;
    const char* fileName;
    DWORD access;
    DWORD disposition;
    DWORD flags;
    std::int32_t stepCount;
    std::int32_t blockSizeBytes;
    char* readBuffer;
    const char* writeBuffer;
    bool writes;    // writes at all
    bool alternate; // writes on even steps only, reads on odd ones
    bool random;    // each step at a drawn block among the first stepCount
    bool flush;
};

PhaseOutcome PhaseRunner::Write(const char* fileName, const char* buffer, const RunPlan& plan) {
    return Transfer({TimedPhase::Write, fileName, GENERIC_WRITE, CREATE_ALWAYS,
                     plan.sequentialFlags, plan.blockCount, plan.blockSizeBytes, nullptr, buffer,
                     true, false, false, plan.flush});
}

PhaseOutcome PhaseRunner::Read(const char* fileName, char* buffer, const RunPlan& plan) {
    return Transfer({TimedPhase::Read, fileName, GENERIC_READ, OPEN_EXISTING, plan.sequentialFlags,
                     plan.blockCount, plan.blockSizeBytes, buffer, nullptr, false, false, false,
                     false});
}

PhaseOutcome PhaseRunner::Random(const char* fileName, char* buffer, const RunPlan& plan,
                                 bool readWrite) {
    // The writes' own data, aligned for direct I/O; without it they send the data buffer.
    AlignedBuffer randomData;
    if (readWrite) {
        randomData = AllocateAligned(static_cast<std::size_t>(plan.blockSizeBytes) + 1);
        if (randomData)
            FillRandomBufferSeeded(randomData.get(),
                                   static_cast<std::uint32_t>(plan.blockSizeBytes),
                                   clock_.calendarSeconds());
    }
    SeedGenerator(clock_.calendarSeconds());
    return Transfer({TimedPhase::Random, fileName,
                     readWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING,
                     plan.randomFlags, plan.randomOperationCount, plan.blockSizeBytes, buffer,
                     randomData ? randomData.get() : buffer, readWrite, true, true, false});
}

// The one timed loop. Per step: the transfer, its one check and the stop test. The tick is read
// at the gauge's points, and for the events' 100 ms after every block while blocks take a
// millisecond or more; faster blocks, which would spend a good part of their time reading it,
// read it only every few blocks (the stride doubles while a stride ends within one millisecond,
// up to kMaxEventsStride, and is back to one as soon as one does not). Each call's latency is
// one read of the monotonic clock after it: the end of one call is the start of the next,
// unless the loop reported in between.
PhaseOutcome PhaseRunner::Transfer(const Job& job) {
    constexpr std::int32_t kMaxEventsStride = 8;
    const std::int32_t stepInterval = std::max<std::int32_t>(job.stepCount / 100, 1);
    const auto blockBytes = static_cast<DWORD>(job.blockSizeBytes);
    const std::int32_t blockSizeKB = job.blockSizeBytes / 1024;
    const auto randomBlocks = static_cast<std::uint32_t>(job.stepCount);
    sink_.PhaseStarting(job.phase, job.stepCount);

    const DWORD startTick = clock_.tickMs();
    const std::uint64_t startNs = clock_.monotonicNs ? clock_.monotonicNs() : 0;
    // The same span on the monotonic clock, at least 1 ns for a phase that took any time.
    const auto elapsedNs = [&] {
        return clock_.monotonicNs ? std::max<std::uint64_t>(clock_.monotonicNs() - startNs, 1) : 0;
    };
    UniqueHandle file(
        CreateFileA(job.fileName, job.access, 0, nullptr, job.disposition, job.flags, nullptr));
    if (!file) {
        PhaseOutcome outcome = FailedPhase(PhaseEnd::OpenFailed, GetLastError(), job.writes);
        outcome.directIoRefused =
            (job.flags & FILE_FLAG_NO_BUFFERING) != 0 && outcome.error == ERROR_INVALID_PARAMETER;
        return outcome;
    }
    // Room for a phase of some 25 s; a longer one grows the curve now and then, never per block.
    constexpr std::size_t kReservedSamples = 256;
    std::vector<PhaseSample> samples;
    samples.reserve(kReservedSamples);
    // A point in each tenth of a second that sees a block end: on a disk that delivers in
    // bursts the curve keeps its pace rather than drifting to one point per burst.
    DWORD nextSampleMs = kSampleIntervalMs;
    DWORD lastEventsTick = startTick;
    DWORD strideStartTick = startTick;
    std::int32_t eventsStride = 1;
    std::int32_t blocksToEventsCheck = 1;
    std::int32_t blocksToGaugePoint = 0;
    // Allocated once per phase, never per block.
    const auto latency = std::make_unique<LatencyHistogram>();
    std::uint64_t callStartNs = MonotonicNs();
    for (std::int32_t i = 0; i < job.stepCount; ++i) {
        const bool writing = job.writes && (!job.alternate || i % 2 == 0);
        if (job.random && !SeekBlock(file.get(), job.blockSizeBytes, DrawRandom() % randomBlocks))
            return FailedPhase(PhaseEnd::TransferFailed, GetLastError(), writing);
        DWORD movedBytes = 0;
        const BOOL moved =
            writing ? WriteFile(file.get(), job.writeBuffer, blockBytes, &movedBytes, nullptr)
                    : ReadFile(file.get(), job.readBuffer, blockBytes, &movedBytes, nullptr);
        // A short transfer (a full disk, a file cut short) measured nothing.
        if (!moved || movedBytes != blockBytes)
            return FailedPhase(PhaseEnd::TransferFailed, moved ? 0 : GetLastError(), writing);
        const std::uint64_t callEndNs = MonotonicNs();
        latency->Add(callEndNs - callStartNs);
        callStartNs = callEndNs;

        const bool eventsCheck = --blocksToEventsCheck == 0;
        const bool gaugePoint = blocksToGaugePoint-- == 0;
        if (eventsCheck || gaugePoint) {
            const DWORD nowTick = clock_.tickMs();
            if (eventsCheck) {
                eventsStride =
                    nowTick == strideStartTick ? std::min(eventsStride * 2, kMaxEventsStride) : 1;
                strideStartTick = nowTick;
                blocksToEventsCheck = eventsStride;
            }
            const PhaseProgress progress{job.phase, i, job.stepCount, nowTick - startTick,
                                         blockSizeKB * i};
            if (progress.elapsedMs >= nextSampleMs) {
                samples.push_back({progress.elapsedMs, static_cast<std::uint64_t>(i + 1) *
                                                           static_cast<std::uint64_t>(blockBytes)});
                nextSampleMs =
                    progress.elapsedMs - progress.elapsedMs % kSampleIntervalMs + kSampleIntervalMs;
            }
            if (gaugePoint) {
                sink_.Step(progress);
                lastEventsTick = nowTick;
                blocksToGaugePoint = stepInterval - 1;
                callStartNs = MonotonicNs();
            } else if (nowTick - lastEventsTick >= kPumpIntervalMs) {
                sink_.Pump(progress);
                lastEventsTick = nowTick;
                callStartNs = MonotonicNs();
            }
        }
        if (stop_.Requested()) {
            file.reset();
            PhaseOutcome outcome;
            outcome.end = PhaseEnd::Aborted;
            outcome.elapsedMs = clock_.tickMs() - startTick;
            outcome.elapsedNs = elapsedNs();
            outcome.measuredKB = blockSizeKB * i;
            // The curve ends at the bytes really moved, i + 1 blocks, so that it never steps
            // back from a sample taken after this block; the measured KB count one fewer.
            samples.push_back({outcome.elapsedMs, static_cast<std::uint64_t>(i + 1) *
                                                      static_cast<std::uint64_t>(blockBytes)});
            outcome.samples = std::move(samples);
            AddLatency(outcome, *latency, static_cast<std::uint64_t>(i) + 1, blockBytes);
            return outcome;
        }
    }
    if (job.flush) {
        sink_.Flushing();
        // Data the disk never took was not written: a failed flush is a failed write.
        if (!FlushFileBuffers(file.get()))
            return FailedPhase(PhaseEnd::TransferFailed, GetLastError(), true);
    }
    file.reset();
    PhaseOutcome outcome;
    // A phase done within one step of the tick still took time: it never reads as an abort.
    outcome.elapsedMs = std::max<DWORD>(clock_.tickMs() - startTick, 1);
    outcome.elapsedNs = elapsedNs();
    samples.push_back({outcome.elapsedMs, static_cast<std::uint64_t>(job.stepCount) *
                                              static_cast<std::uint64_t>(blockBytes)});
    outcome.samples = std::move(samples);
    AddLatency(outcome, *latency, static_cast<std::uint64_t>(job.stepCount), blockBytes);
    return outcome;
}
