#pragma once
// What varnel-cli measured: each run's phases with their figures and lines, and the medians.

#include "engine/phase_outcome.h"
#include "engine/run_plan.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

struct PhaseReport {
    TimedPhase phase = TimedPhase::Write;
    PhaseEnd end = PhaseEnd::Done;
    std::uint64_t bytes = 0; // moved: done, the phase's bytes; aborted, those measured so far
    DWORD ms = 0;
    std::optional<double> mbPerSecond; // none after a failure
    std::string line;                  // as the window's result field shows it
    std::string error;                 // the system's reason after a failure
    // Read + written by the folder's block device during the phase; none without a device.
    std::optional<std::uint64_t> deviceBytes;
};

struct RunReport {
    std::vector<PhaseReport> phases;
    std::string device;         // the folder's block device (vda, nvme0n1p2); empty: none
    std::string fileSystemType; // the folder's file system, named when there is no device
    bool Complete() const { return phases.size() == 3 && phases.back().end == PhaseEnd::Done; }
};

// The label of a phase's result field in the window: "Sequential write:" ...
const char* PhaseLabel(TimedPhase phase);

PhaseReport ReportPhase(TimedPhase phase, const PhaseOutcome& outcome, const RunPlan& plan);

// What the device moved during a phase, for the line under its result: "device moved 20 MB
// (100%)", or "device: none (tmpfs)" for a folder on no block device. Empty after a phase that
// did not complete.
std::string DeviceLine(const RunReport& run, const PhaseReport& phase);

// The median MB/s of each phase over the complete runs; none when no run completed.
std::array<std::optional<double>, 3> PhaseMedians(const std::vector<RunReport>& runs);
