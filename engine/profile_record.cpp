/*
 * Copies what a measured figure produced into the record that is kept, then lets the verdict be
 * passed on it. The recording comes first, because the judging reads the bytes stored in the
 * record.
 */
#include "engine/profile_record.h"

#include "engine/phase_record.h"
#include "engine/result_lines.h"
#include "engine/verdict.h"
#include "platform/win_types.h"

PhaseRecord RecordProfileFigure(TimedPhase phase, const PhaseOutcome& outcome) {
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
    // Left unset when the open or a transfer failed, which is how SettleWhatRan knows to pass over
    // this figure.
    if (outcome.end == PhaseEnd::Done || outcome.end == PhaseEnd::Aborted)
        record.depthRan = outcome.depthRan;
    switch (outcome.end) {
    case PhaseEnd::Done:
    case PhaseEnd::Aborted:
        // A figure runs for a time: its bytes and operations are what that time moved.
        SetFigures(record, outcome.bytes, outcome.elapsedMs, ElapsedNsOf(outcome),
                   static_cast<std::int64_t>(outcome.operations));
        // DoneLine words the record, so the figures must be set before it. An aborted figure keeps
        // its numbers but not the line that shows them.
        record.line = outcome.Done() ? DoneLine(record) : std::string("Aborted...");
        break;
    case PhaseEnd::OpenFailed:
    case PhaseEnd::TransferFailed:
        record.line = "Aborted...";
        // An error of 0 means the system gave no reason, so the short transfer is named instead.
        record.error = outcome.error != 0 ? SystemErrorText(outcome.error)
                                          : "The transfer moved fewer bytes than asked.";
        break;
    }
    return record;
}

void JudgeProfileFigure(const StorageIdentity& storage, DWORD openFlags,
                        ProfileFigureRecord& figure) {
    JudgePhase(storage, figure.result,
               OneWayTraffic(figure.transfer, figure.result.bytes, openFlags));
}
