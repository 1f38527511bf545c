/*
 * Turns a timed phase's outcome into the record kept of it. RecordPhase copies the measured
 * fields, then lets the way the phase ended decide the rest: a finished phase takes its bytes and
 * steps from the plan, an aborted one from the KB measured so far, and a failed one gets a reason
 * instead of figures. SetFigures does the arithmetic for the first two.
 */
#include "engine/phase_record.h"

#include "engine/decimal_text.h"
#include "engine/result_lines.h"
#include "platform/win_types.h"

void SetFigures(PhaseRecord& record, std::uint64_t movedBytes, std::uint32_t elapsedMs,
                std::optional<std::uint64_t> elapsedNs, std::int64_t operations) {
    record.bytes = movedBytes;
    record.elapsedMs = elapsedMs;
    record.elapsedNs = elapsedNs;
    // 1,000 operations in 2,000,000 ns are 2,000 µs: 500,000 operations per second and 2 µs each.
    const double elapsedUs =
        elapsedNs ? static_cast<double>(*elapsedNs) / 1000.0 : elapsedMs * 1000.0;
    record.mbPerSecond = elapsedNs ? RateMBPerSecondNs(movedBytes, *elapsedNs)
                                   : RateMBPerSecond(movedBytes, elapsedMs);
    // Zero time or zero operations skips the division and leaves the record's field as it was.
    if (elapsedUs > 0) record.operationsPerSecond = operations * 1'000'000.0 / elapsedUs;
    if (operations > 0) record.microsecondsPerOperation = elapsedUs / operations;
}

std::optional<std::uint64_t> ElapsedNsOf(const PhaseOutcome& outcome) {
    // A zero means no nanosecond clock was read; as none, it sends SetFigures and DoneLine to the
    // milliseconds.
    if (outcome.elapsedNs == 0) return std::nullopt;
    return outcome.elapsedNs;
}

std::string DoneLine(const PhaseRecord& record) {
    return record.elapsedNs ? ResultLineNs(record.bytes, *record.elapsedNs)
                            : ResultLine(record.bytes, record.elapsedMs);
}

std::optional<LatencySummary> RecordedLatency(const std::optional<LatencySummary>& latency) {
    if (!latency) return std::nullopt;
    LatencySummary kept = *latency;
    for (double* figure : {&kept.meanUs, &kept.maxUs})
        *figure = RoundedDecimal(*figure, kRecordedLatencyDecimals);
    // Percentiles that are none stay none; only those present are rounded.
    for (std::optional<double>* figure :
         {&kept.p50Us, &kept.p90Us, &kept.p99Us, &kept.p999Us, &kept.p9999Us})
        if (*figure) **figure = RoundedDecimal(**figure, kRecordedLatencyDecimals);
    return kept;
}

PhaseRecord RecordPhase(TimedPhase phase, const PhaseOutcome& outcome, const RunPlan& plan) {
    PhaseRecord record;
    record.phase = phase;
    record.end = outcome.end;
    record.deviceBytes = outcome.deviceBytes;
    record.deviceReadBytes = outcome.deviceReadBytes;
    record.deviceWrittenBytes = outcome.deviceWrittenBytes;
    record.samples = outcome.samples;
    record.latency = RecordedLatency(outcome.latency);
    record.deviceQueueDepth = outcome.deviceQueueDepth;
    record.engine = outcome.engine;
    record.spaceAllocated = outcome.spaceAllocated;
    // The classic loop does not run at depth, and a failed phase has no finished run to describe.
    if (outcome.engine != IoEngine::Classic &&
        (outcome.end == PhaseEnd::Done || outcome.end == PhaseEnd::Aborted))
        record.depthRan = outcome.depthRan;
    switch (outcome.end) {
    case PhaseEnd::Done:
        SetFigures(record, plan.PhaseBytes(phase), outcome.elapsedMs, ElapsedNsOf(outcome),
                   plan.PhaseSteps(phase));
        record.line = DoneLine(record);
        break;
    case PhaseEnd::Aborted:
        // The cast comes before the product because 3,000,000 KB x 1024 no longer fits a signed
        // 32-bit number. The operations are the whole blocks measured: 640 KB in blocks of 64 KB
        // are 10.
        SetFigures(record, static_cast<std::uint64_t>(outcome.measuredKB) * 1024, outcome.elapsedMs,
                   ElapsedNsOf(outcome), outcome.measuredKB / plan.blockSizeKB);
        record.line = "Aborted...";
        break;
    case PhaseEnd::OpenFailed:
    case PhaseEnd::TransferFailed:
        record.line = "Aborted...";
        record.error = outcome.error != 0 ? SystemErrorText(outcome.error)
                                          : "The transfer moved fewer bytes than asked.";
        break;
    }
    return record;
}
