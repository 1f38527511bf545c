#include "cli/run_report.h"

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
    return line;
}
