#include "cli/run_report.h"

#include "engine/decimal_text.h"
#include "engine/result_lines.h"

std::string DeviceLine(const StorageIdentity& storage, const PhaseRecord& phase) {
    // An aborted phase prints no figures to compare with; its JSON still has the device's bytes.
    if (phase.end != PhaseEnd::Done) return {};
    if (storage.device.empty())
        return "device: none (" +
               (storage.fileSystemType.empty() ? std::string("file system unknown")
                                               : storage.fileSystemType) +
               ")";
    if (!phase.deviceBytes) return "device: " + storage.device + ", counters not readable";
    const std::uint64_t deviceBytes = *phase.deviceBytes;
    std::string line =
        "device moved " + std::to_string((deviceBytes + kBytesPerMB / 2) / kBytesPerMB) + " MB";
    // Whole percent, rounded down: 100% only when the device moved every byte the phase asked
    // for.
    if (phase.bytes > 0) line += " (" + std::to_string(deviceBytes * 100 / phase.bytes) + "%)";
    if (phase.deviceQueueDepth) line += ", queue depth " + FixedDecimal(*phase.deviceQueueDepth, 1);
    return line;
}

std::string EngineNote(const PhaseOutcome& outcome) {
    if (outcome.engine == IoEngine::Threads)
        return std::string("Note: io_uring could not be set up (") +
               SystemErrorText(outcome.uringError) +
               "); the threads engine ran the phases, one synchronous operation per thread.";
    return std::string("Note: the ") + IoEngineName(outcome.engine) + " engine ran the phases.";
}
