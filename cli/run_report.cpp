#include "cli/run_report.h"

#include "engine/result_lines.h"
#include "platform/system_api.h"

#include <algorithm>

const char* PhaseLabel(TimedPhase phase) {
    switch (phase) {
    case TimedPhase::Write:
        return "Sequential write:";
    case TimedPhase::Read:
        return "Sequential read:";
    case TimedPhase::Random:
        return "Random access:";
    }
    return "";
}

PhaseReport ReportPhase(TimedPhase phase, const PhaseOutcome& outcome, const RunPlan& plan) {
    PhaseReport report;
    report.phase = phase;
    report.end = outcome.end;
    report.deviceBytes = outcome.deviceBytes;
    const bool random = phase == TimedPhase::Random;
    switch (outcome.end) {
    case PhaseEnd::Done: {
        report.ms = outcome.elapsedMs;
        report.bytes = random ? static_cast<std::uint64_t>(plan.randomOperationCount) *
                                    static_cast<std::uint64_t>(plan.blockSizeBytes)
                              : plan.FileBytes();
        // The same code as the window's lines: the rate they print, rounded as they round it.
        report.mbPerSecond = random ? RandomRateMBPerS(outcome.elapsedMs, plan.testSizeKB)
                                    : SequentialRateMBPerS(outcome.elapsedMs, plan.testSizeKB);
        report.line = (random ? RandomResultLine(outcome.elapsedMs, plan.testSizeKB)
                              : SequentialResultLine(outcome.elapsedMs, plan.testSizeKB))
                          .toStdString();
        break;
    }
    case PhaseEnd::Aborted:
        report.ms = outcome.elapsedMs;
        report.bytes = static_cast<std::uint64_t>(outcome.measuredKB) * 1024;
        report.mbPerSecond = outcome.elapsedMs == 0 ? 0.0
                                                    : static_cast<double>(outcome.measuredKB) /
                                                          outcome.elapsedMs * 0.9765625;
        report.line = "Aborted...";
        break;
    case PhaseEnd::OpenFailed:
    case PhaseEnd::TransferFailed:
        report.line = "Aborted...";
        report.error = outcome.error != 0 ? SystemErrorText(outcome.error)
                                          : "The transfer moved fewer bytes than asked.";
        if (outcome.directIoRefused)
            report.error += ". The file system of the folder does not support uncached access; "
                            "--cache enabled tests through the cache instead.";
        break;
    }
    return report;
}

std::string DeviceLine(const RunReport& run, const PhaseReport& phase) {
    // An aborted phase prints no figures to compare with; its JSON still has the device's bytes.
    if (phase.end != PhaseEnd::Done) return {};
    if (run.device.empty())
        return "device: none (" +
               (run.fileSystemType.empty() ? std::string("file system unknown")
                                           : run.fileSystemType) +
               ")";
    if (!phase.deviceBytes) return "device: " + run.device + ", counters not readable";
    constexpr std::uint64_t kBytesPerMB = 1048576;
    const std::uint64_t deviceBytes = *phase.deviceBytes;
    std::string line =
        "device moved " + std::to_string((deviceBytes + kBytesPerMB / 2) / kBytesPerMB) + " MB";
    // Whole percent, rounded down: 100% only when the device moved every byte the phase asked
    // for.
    if (phase.bytes > 0) line += " (" + std::to_string(deviceBytes * 100 / phase.bytes) + "%)";
    return line;
}

std::array<std::optional<double>, 3> PhaseMedians(const std::vector<RunReport>& runs) {
    std::array<std::optional<double>, 3> medians;
    for (std::size_t phase = 0; phase < medians.size(); ++phase) {
        std::vector<double> rates;
        for (const RunReport& run : runs)
            if (run.Complete()) rates.push_back(*run.phases[phase].mbPerSecond);
        if (rates.empty()) continue;
        std::sort(rates.begin(), rates.end());
        const std::size_t middle = rates.size() / 2;
        medians[phase] =
            rates.size() % 2 == 1 ? rates[middle] : (rates[middle - 1] + rates[middle]) / 2;
    }
    return medians;
}
