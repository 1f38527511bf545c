#include "cli/run_report.h"

#include "engine/decimal_text.h"
#include "engine/record_text.h"
#include "engine/result_lines.h"
#include "engine/sector_fit.h"

std::string DeviceLine(const StorageIdentity& storage, const PhaseRecord& phase,
                       std::int64_t blockSizeBytes) {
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
    if (phase.bytes > 0) line += " (" + DeviceShare(deviceBytes, phase.bytes) + ")";
    if (phase.deviceQueueDepth) line += ", queue depth " + FixedDecimal(*phase.deviceQueueDepth, 1);
    // More than the phase's bytes, with blocks that end inside sectors: say why.
    if (deviceBytes > phase.bytes && UnfilledSectorBytes(storage, blockSizeBytes) != 0)
        line += std::string(", more than the phase's: ") + kPartialSectorReason;
    return line;
}

std::string EngineNote(const PhaseOutcome& outcome, const std::string& moved, bool withDepth) {
    // A run's phases share one depth, which the note gives; a profile's figures each have their
    // own.
    const std::string depth = withDepth ? ", " + DepthText(outcome.depthRan) : std::string();
    if (outcome.engine == IoEngine::Threads)
        return std::string("Note: io_uring could not be set up (") +
               SystemErrorText(outcome.uringError) + "); the threads engine ran " + moved + depth +
               ", one synchronous operation per thread.";
    return std::string("Note: the ") + IoEngineName(outcome.engine) + " engine ran " + moved +
           depth + ".";
}
