#pragma once
// What a run leaves behind: when and where it ran, with which settings, on which disk, and per
// phase its figures, its samples and the verdict on whether the disk carried them. Filled by the
// run; written out by one serializer (record_json.h) and one text formatter (record_text.h), for
// the window and varnel-cli alike.

#include "engine/phase_outcome.h"
#include "engine/profile_figures.h"
#include "engine/run_plan.h"
#include "engine/sustained_facts.h"
#include "platform/storage_identity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Verdict {
    Disk,           // the device moved at least 95 % of the phase's bytes
    Cache,          // it moved less, or a loop device beneath works through the page cache:
                    // a cache served the rest
    Compressed,     // it wrote clearly less than an uncached write sent: a compressing or
                    // deduplicating layer kept the rest from it
    Memory,         // the folder is held in memory (tmpfs, ramfs)
    FasterThanLink, // the rate exceeds what the disk's stated link can carry
    Unknown,        // no counters to go by (network, FUSE, an anonymous device)
};

// "disk", "cache", "compressed or deduplicated", "memory", "faster than the link", "unknown".
const char* VerdictName(Verdict verdict);

struct PhaseRecord {
    TimedPhase phase = TimedPhase::Write;
    PhaseEnd end = PhaseEnd::Done;
    std::uint64_t bytes = 0; // moved: done, the phase's bytes; aborted, those measured so far
    std::uint32_t elapsedMs = 0;
    // The same time in ns where the phase read the monotonic clock (at depth, schema 3); none in
    // the classic loop and in earlier records. Its rates come from it when it is there.
    std::optional<std::uint64_t> elapsedNs;
    std::optional<double> mbPerSecond; // none after a failure
    std::optional<double> operationsPerSecond;
    std::optional<double> microsecondsPerOperation;
    std::optional<std::uint64_t> deviceBytes; // read and written; none without a device
    // Apart, as the verdict judges them; none without a device and in schema-1 records.
    std::optional<std::uint64_t> deviceReadBytes;
    std::optional<std::uint64_t> deviceWrittenBytes;
    std::optional<Verdict> verdict;   // completed phases only
    std::string verdictText;          // the sentence that explains a verdict other than disk
    std::string line;                 // as the window's result field shows it
    std::string error;                // the system's reason after a failure
    std::vector<PhaseSample> samples; // the last one is the phase's totals
    // Each operation's latency (schema 2); none in records of schema 1 and before any completed.
    std::optional<LatencySummary> latency;
    // The average number of operations the device had queued (schema 2); none without one.
    std::optional<double> deviceQueueDepth;
    IoEngine engine = IoEngine::Classic; // what carried the phase (the record keeps it once)
    // A write at depth into a new file (schema 3): whether its space was allocated before the
    // timed writes, or the file only given its length, so that the writes allocated as they went.
    std::optional<bool> spaceAllocated;
    // At depth, once it ran: the depth and threads that really ran (the record keeps it once, in
    // its settings).
    std::optional<DepthSettings> depthRan;

    // The phase's time, from its ns where it has them.
    double ElapsedSeconds() const {
        return elapsedNs ? static_cast<double>(*elapsedNs) / 1e9 : elapsedMs / 1e3;
    }
};

// The settings that shape the measurement: as given, but for the depth, which is what ran.
struct RecordSettings {
    std::int32_t sizeMB = 0;
    std::int32_t blockKB = 0;
    CacheMode cacheMode = CacheMode::Disabled;
    bool flush = false;
    bool optimise = false;
    bool randomReadWrite = true;
    int runs = 1;
    DepthSettings depth;                 // schema 1: one operation on one thread
    IoEngine engine = IoEngine::Classic; // the engine that ran the phases
    std::uint32_t figureMs = 0;          // a profile's: each figure's time
    // What was asked where it differs from what ran (schema 3): the threads engine caps its
    // threads, and so the operations in flight on each.
    std::optional<DepthSettings> requestedDepth;
};

// One figure of a profile: which, read or write, and what it measured.
struct ProfileFigureRecord {
    ProfileFigure figure;
    TransferKind transfer = TransferKind::Read;
    PhaseRecord result; // bytes, rate, operations per second, latency, device, verdict
};

// One pass of the three phases; varnel-cli's --runs makes several.
struct MeasuredRun {
    std::vector<PhaseRecord> phases; // in the order they ran; a failed run stops short of three
    bool Complete() const { return phases.size() == 3 && phases.back().end == PhaseEnd::Done; }
};

// The most runs one record holds (varnel-cli --runs).
constexpr int kMostRuns = 1000;

// What a record holds: a run's three phases, a profile's figures, a sustained write.
enum class RecordKind { Run, Profile, Sustained };

struct RunRecord {
    static constexpr int kSchema = 3;
    // The schemas this program still reads.
    static constexpr int kOldestSchema = 1;

    int schema = kSchema; // as read; a record made now is of kSchema
    RecordKind kind = RecordKind::Run;

    std::string version;   // the program's
    std::string startedAt; // UTC, ISO 8601: 2026-12-17T14:05:09Z
    std::string endedAt;
    std::string hostName;
    std::string osName;        // the OS's pretty name
    std::string kernelRelease; // uname's release
    RecordSettings settings;
    StorageIdentity storage;
    std::vector<MeasuredRun> runs; // the window's record has one; a sustained one its write
    std::vector<ProfileFigureRecord> figures; // a profile's, in the order measured
    // Sustained records only: the write's facts beside its phase.
    std::optional<SustainedFacts> sustained;
};
