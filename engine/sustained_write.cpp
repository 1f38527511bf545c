/*
 * Runs the write phase of a test run with a sink placed between the engine and the face. At each
 * progress report the sink samples the temperature and checks the free space and the face's wish,
 * and asks for a stop through the run's own stop request. Afterwards the sink's flags and the
 * cause of the stop decide which end is reported. The short probe uses the same phase on a
 * cut-down plan, with a stop request of its own.
 */
#include "engine/sustained_write.h"

#include "engine/device_meter.h"
#include "engine/phase_record.h"
#include "engine/sustained_amount.h"
#include "engine/verdict.h"

#include <algorithm>

namespace {

constexpr DWORD kTemperatureIntervalMs = 1000;

// Passes the progress on to the face and looks at what the write watches at each report (at
// least every 100 ms): the free space, the temperature once a second, the face's own reason.
class WatchingSink : public ProgressSink {
public:
    // Keeps references to the face, the watch and the stop request, so all three must outlive the
    // sink.
    WatchingSink(ProgressSink& face, const SustainedWatch& watch, StopRequest& stop,
                 std::uint64_t reserveBytes, std::uint32_t blockBytes, std::uint64_t plannedBytes)
        : face_(face), watch_(watch), stop_(stop), reserveBytes_(reserveBytes),
          blockBytes_(blockBytes), plannedBytes_(plannedBytes) {}

    void PhaseStarting(TimedPhase phase, std::int32_t stepCount) override {
        face_.PhaseStarting(phase, stepCount);
        // Gives the curve a sample at 0 ms, before the first block is reported.
        LookAtTemperature(0);
    }
    void Step(const PhaseProgress& progress) override {
        Watch(progress);
        face_.Step(progress);
    }
    void Pump(const PhaseProgress& progress) override {
        Watch(progress);
        face_.Pump(progress);
    }

    bool reserveReached = false;
    bool faceStopped = false;
    std::vector<TemperatureSample> temperatures;

private:
    // A reading that fails adds no sample but still moves the next look on, so a silent sensor is
    // not asked again at every report.
    void LookAtTemperature(DWORD elapsedMs) {
        if (!watch_.celsius) return;
        if (const std::optional<double> celsius = watch_.celsius())
            temperatures.push_back({elapsedMs, *celsius});
        // Aligned to whole seconds, so late reports do not add up to a drift: a look at 2350 ms
        // sets the next to 2350 - 350 + 1000 = 3000.
        nextTemperatureMs_ =
            elapsedMs - elapsedMs % kTemperatureIntervalMs + kTemperatureIntervalMs;
    }

    // Called before the report goes to the face, so a stop is already requested when the face
    // hears of the progress.
    void Watch(const PhaseProgress& progress) {
        if (progress.elapsedMs >= nextTemperatureMs_) LookAtTemperature(progress.elapsedMs);
        // The block just done is in the file too.
        const std::uint64_t bytes =
            static_cast<std::uint64_t>(progress.measuredKB) * 1024 + blockBytes_;
        // Until the next look the write may add as much again as since the last, and a block.
        const std::uint64_t marginBytes =
            2 * (bytes - std::min(bytes, lastBytes_)) + 2 * blockBytes_;
        lastBytes_ = bytes;
        if (watch_.freeBytes) {
            const std::optional<std::uint64_t> freeBytes = watch_.freeBytes();
            // Capped at the plan because the extra block counted above can take bytes past it, and
            // the unsigned difference would wrap.
            const std::uint64_t leftBytes = plannedBytes_ - std::min(bytes, plannedBytes_);
            // An unreadable free space stops nothing; the next report tries again.
            if (freeBytes &&
                ReserveReached(*freeBytes, reserveBytes_, marginBytes, bytes, leftBytes)) {
                reserveReached = true;
                stop_.Request();
            }
        }
        if (watch_.stopWanted && watch_.stopWanted()) {
            faceStopped = true;
            stop_.Request();
        }
    }

    ProgressSink& face_;
    const SustainedWatch& watch_;
    StopRequest& stop_;
    std::uint64_t reserveBytes_;
    std::uint32_t blockBytes_;
    std::uint64_t plannedBytes_;
    DWORD nextTemperatureMs_ = 0;
    std::uint64_t lastBytes_ = 0;
};

// Stops the probe at its time or at the run's stop request, and shows nothing.
class ProbeSink : public ProgressSink {
public:
    ProbeSink(StopRequest& probeStop, const StopRequest& runStop, std::uint32_t limitMs)
        : probeStop_(probeStop), runStop_(runStop), limitMs_(limitMs) {}
    void PhaseStarting(TimedPhase, std::int32_t) override {}
    void Step(const PhaseProgress& progress) override { Look(progress); }
    void Pump(const PhaseProgress& progress) override { Look(progress); }

private:
    // The limit is looked at only when a report arrives, so the probe may run somewhat longer than
    // limitMs_.
    void Look(const PhaseProgress& progress) {
        if (progress.elapsedMs >= limitMs_ || runStop_.Requested()) probeStop_.Request();
    }
    StopRequest& probeStop_;
    const StopRequest& runStop_;
    std::uint32_t limitMs_;
};

} // namespace

void JudgeSustainedWrite(const StorageIdentity& storage, const RunPlan& plan, PhaseRecord& write) {
    // The file system's reads of its metadata do not make up for bytes the disk never took.
    JudgePhase(storage, write,
               OneWayTraffic(TransferKind::Write, write.bytes, plan.sequentialFlags));
}

SustainedOutcome WriteSustained(TestRun& run, std::uint64_t reserveBytes,
                                const SustainedWatch& watch, ProgressSink& face) {
    const RunPlan& plan = run.Plan();
    WatchingSink sink(face, watch, run.Stop(), reserveBytes,
                      static_cast<std::uint32_t>(plan.blockSizeBytes), plan.FileBytes());
    DeviceMeter meter(run.Storage().path.c_str());
    meter.Start();
    PhaseOutcome outcome =
        TimePhase(TimedPhase::Write, run.FileName(), run.Buffer(), plan, false, sink, run.Stop());
    outcome = WithCreationReason(outcome, run.FileName(), run.CreationError());
    // Comes before RecordPhase, which builds the record from the outcome.
    meter.CountMovedInto(outcome);

    SustainedOutcome sustained;
    sustained.write = RecordPhase(TimedPhase::Write, outcome, plan);
    JudgeSustainedWrite(run.Storage(), plan, sustained.write);
    sustained.temperatures = std::move(sink.temperatures);
    if (outcome.Done())
        sustained.end = SustainedEnd::Done;
    else if (outcome.end != PhaseEnd::Aborted)
        sustained.end = SustainedEnd::Failed;
    else if (sink.reserveReached && !sink.faceStopped && run.Stop().Cause() == StopRequest::kByUser)
        sustained.end = SustainedEnd::ReserveReached;
    else
        sustained.end = SustainedEnd::Stopped;
    return sustained;
}

std::optional<double> ProbeWriteMBPerSecond(TestRun& run, std::uint32_t probeMs,
                                            std::uint64_t probeBytes) {
    const RunPlan& plan = run.Plan();
    const auto blockBytes = static_cast<std::uint64_t>(plan.blockSizeBytes);
    // At least one block and at most the plan's: 10 MiB in blocks of 4 MiB gives 2, and 1 MiB
    // gives 1. The plan needs a block size above 0 and at least one block, or the division and the
    // clamp are undefined.
    const auto blocks = static_cast<std::int32_t>(std::clamp<std::uint64_t>(
        probeBytes / blockBytes, 1, static_cast<std::uint64_t>(plan.blockCount)));
    RunPlan probe = plan;
    probe.blockCount = blocks;
    probe.testSizeKB = blocks * plan.blockSizeKB;
    // Separate from the run's request, so that reaching the time limit does not leave the run
    // itself marked as stopped.
    StopRequest probeStop;
    ProbeSink sink(probeStop, run.Stop(), probeMs);
    const PhaseOutcome outcome =
        TimePhase(TimedPhase::Write, run.FileName(), run.Buffer(), probe, false, sink, probeStop);
    if (run.Stop().Requested() || outcome.samples.empty()) return std::nullopt;
    // Aborted is a good end here, as the time limit ends the probe that way; the run's own stop
    // was ruled out above.
    if (outcome.end != PhaseEnd::Done && outcome.end != PhaseEnd::Aborted) return std::nullopt;
    const PhaseSample& last = outcome.samples.back();
    if (last.elapsedMs == 0 || last.bytes == 0) return std::nullopt;
    // Taken at the last sample, not at the close: 52428800 bytes after 500 ms are 50 / 0.5 = 100
    // MB/s.
    return static_cast<double>(last.bytes) / 1048576.0 / (last.elapsedMs / 1000.0);
}
