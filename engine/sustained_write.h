#pragma once
// The sustained write: the run's test file written once from start to end by the engine's own
// write phase, for as long as the amount takes, while the free space, the disk's temperature and
// whatever else the face watches are looked at as it goes.

#include "engine/sustained_facts.h"
#include "engine/test_run.h"

#include <functional>

// What the write looks at while it runs; an empty function is not looked at.
struct SustainedWatch {
    // The folder's free bytes now; none when they cannot be read.
    std::function<std::optional<std::uint64_t>()> freeBytes;
    // The disk's temperature now, looked at once a second.
    std::function<std::optional<double>()> celsius;
    // True when the write must stop for the face's own reason (its output has gone).
    std::function<bool()> stopWanted;
};

struct SustainedOutcome {
    PhaseRecord write; // with its samples, as the record keeps it
    SustainedEnd end = SustainedEnd::Done;
    std::vector<TemperatureSample> temperatures;
};

// Writes the plan's amount into the run's file (its buffer prepared, its file created), stopping
// on the run's stop request, when the face wants it, and before the free space falls into the
// reserve. The file stays for the run's End to delete.
SustainedOutcome WriteSustained(TestRun& run, std::uint64_t reserveBytes,
                                const SustainedWatch& watch, ProgressSink& face);

// The verdict on the completed write: its bytes against what the device wrote, uncached where
// the plan bypasses the cache. Clears it for a write that did not complete.
void JudgeSustainedWrite(const StorageIdentity& storage, const RunPlan& plan, PhaseRecord& write);

// The MB/s of a short write at the file's start: at most probeMs and at most probeBytes (whole
// blocks), stopped at once by the run's stop request; none when it failed or was stopped.
std::optional<double> ProbeWriteMBPerSecond(TestRun& run, std::uint32_t probeMs,
                                            std::uint64_t probeBytes);
