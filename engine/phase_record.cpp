#include "engine/phase_record.h"

#include "engine/decimal_text.h"
#include "engine/result_lines.h"
#include "platform/win_types.h"

void SetFigures(PhaseRecord& record, std::uint64_t movedBytes, std::uint32_t elapsedMs,
                std::int64_t operations) {
    record.bytes = movedBytes;
    record.elapsedMs = elapsedMs;
    record.mbPerSecond = RateMBPerSecond(movedBytes, elapsedMs);
    if (elapsedMs > 0) record.operationsPerSecond = operations * 1000.0 / elapsedMs;
    if (operations > 0)
        record.microsecondsPerOperation = static_cast<double>(elapsedMs) * 1000.0 / operations;
}

std::optional<LatencySummary> RecordedLatency(const std::optional<LatencySummary>& latency) {
    if (!latency) return std::nullopt;
    LatencySummary kept = *latency;
    for (double* figure : {&kept.meanUs, &kept.p50Us, &kept.p90Us, &kept.p99Us, &kept.p999Us,
                           &kept.p9999Us, &kept.maxUs})
        *figure = RoundedDecimal(*figure, kRecordedLatencyDecimals);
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
    switch (outcome.end) {
    case PhaseEnd::Done:
        SetFigures(record, plan.PhaseBytes(phase), outcome.elapsedMs, plan.PhaseSteps(phase));
        record.line = ResultLine(record.bytes, record.elapsedMs);
        break;
    case PhaseEnd::Aborted:
        SetFigures(record, static_cast<std::uint64_t>(outcome.measuredKB) * 1024, outcome.elapsedMs,
                   outcome.measuredKB / plan.blockSizeKB);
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
