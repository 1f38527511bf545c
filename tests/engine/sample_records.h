#pragma once
// Run records as a run leaves them, for the tests of what writes, reads and compares them: a
// virtio disk, a tmpfs folder, an encrypted LVM volume on two disks, and runs that completed,
// were aborted or failed.

#include "engine/profile_figures.h"
#include "engine/run_record.h"

#include <cstdint>
#include <string>

namespace sample {

constexpr std::uint64_t kMB = 1048576;

inline PhaseRecord Done(TimedPhase phase, std::uint64_t bytes, std::uint32_t elapsedMs,
                        double mbPerSecond, std::optional<std::uint64_t> deviceBytes,
                        Verdict verdict, std::string line) {
    PhaseRecord record;
    record.phase = phase;
    record.bytes = bytes;
    record.elapsedMs = elapsedMs;
    record.mbPerSecond = mbPerSecond;
    const double operations = static_cast<double>(bytes / (64 * 1024));
    record.operationsPerSecond = operations * 1000.0 / elapsedMs;
    record.microsecondsPerOperation = elapsedMs * 1000.0 / operations;
    record.deviceBytes = deviceBytes;
    record.verdict = verdict;
    record.line = std::move(line);
    record.samples = {{elapsedMs / 2, bytes / 2}, {elapsedMs, bytes}};
    return record;
}

inline RecordSettings Settings() {
    RecordSettings settings;
    settings.sizeMB = 1024;
    settings.blockKB = 64;
    return settings;
}

inline StorageIdentity VirtioDisk() {
    StorageIdentity storage;
    storage.path = "/var/tmp";
    storage.fileSystemType = "ext4";
    storage.mountPoint = "/";
    storage.mountOptions = "rw,relatime,errors=remount-ro";
    storage.device = "vda";
    DiskIdentity disk;
    disk.name = "vda";
    disk.vendor = "0x1af4";
    disk.sizeBytes = 256ull << 30;
    disk.rotational = true;
    disk.logicalSectorBytes = 512;
    disk.physicalSectorBytes = 512;
    disk.transport = Transport::Virtio;
    storage.disks = {disk};
    return storage;
}

inline RunRecord Header() {
    RunRecord record;
    record.version = "2.10.16.222";
    record.startedAt = "2026-12-17T14:05:09Z";
    record.endedAt = "2026-12-17T14:05:40Z";
    record.hostName = "bench-host";
    record.osName = "Debian GNU/Linux 12 (bookworm)";
    record.kernelRelease = "6.1.0-28-amd64";
    record.settings = Settings();
    return record;
}

// One complete run on a virtio disk; the random phase mostly served by the cache.
inline RunRecord Complete() {
    RunRecord record = Header();
    record.storage = VirtioDisk();
    MeasuredRun run;
    run.phases = {
        Done(TimedPhase::Write, 1024 * kMB, 12340, 82.98298, 1025 * kMB, Verdict::Disk,
             "1024MB in 12.34s = 83.0MB per second"),
        Done(TimedPhase::Read, 1024 * kMB, 10000, 102.4, 1024 * kMB, Verdict::Disk,
             "1024MB in 10.00s = 102.4MB per second"),
        // A tenth of the 16384 blocks, 1638 operations of 64 KB.
        Done(TimedPhase::Random, 1638 * 64 * 1024, 3000, 34.125, 3 * kMB + kMB / 2, Verdict::Cache,
             "102MB in 3.00s = 34.1MB per second"),
    };
    run.phases[2].verdictText = "the disk moved 3% of these bytes; the figure is mostly the "
                                "cache's";
    record.runs = {run};
    return record;
}

// The read phase aborted after 4 s: its figures so far, no verdict.
inline RunRecord Aborted() {
    RunRecord record = Complete();
    MeasuredRun& run = record.runs[0];
    run.phases.resize(2);
    PhaseRecord& read = run.phases[1];
    read.end = PhaseEnd::Aborted;
    read.bytes = 400 * kMB;
    read.elapsedMs = 4000;
    read.mbPerSecond = 100.0;
    read.operationsPerSecond.reset();
    read.microsecondsPerOperation.reset();
    read.deviceBytes = 401 * kMB;
    read.verdict.reset();
    read.line = "Aborted...";
    read.samples = {{2000, 200 * kMB}, {4000, 400 * kMB}};
    return record;
}

// The test file could not be opened: no figures at all.
inline RunRecord Failed() {
    RunRecord record = Complete();
    PhaseRecord failed;
    failed.phase = TimedPhase::Write;
    failed.end = PhaseEnd::OpenFailed;
    failed.line = "Aborted...";
    failed.error = "Permission denied";
    record.runs[0].phases = {failed};
    return record;
}

// A folder in memory: no block device to count, every verdict "memory".
inline RunRecord Tmpfs() {
    RunRecord record = Complete();
    record.storage = StorageIdentity{};
    record.storage.path = "/tmp";
    record.storage.fileSystemType = "tmpfs";
    record.storage.mountPoint = "/tmp";
    record.storage.mountOptions = "rw,nosuid,nodev,size=4096k";
    for (PhaseRecord& phase : record.runs[0].phases) {
        phase.deviceBytes.reset();
        phase.verdict = Verdict::Memory;
        phase.verdictText = "the folder is held in memory (tmpfs); the figure is the memory's, "
                            "not a disk's";
    }
    return record;
}

// An encrypted LVM volume on a mirror of two USB disks, the second with an unknown rotation.
inline RunRecord Layered() {
    RunRecord record = Complete();
    StorageIdentity& storage = record.storage;
    storage.path = "/home/user";
    storage.mountPoint = "/home";
    storage.device = "dm-1";
    storage.layers = {
        {"dm-1", "lvm", "vg-home"}, {"dm-0", "dm-crypt", "luks-0b8e"}, {"md0", "md", "raid1"}};
    DiskIdentity first;
    first.name = "sdb";
    first.vendor = "WD";
    first.model = "Elements 25A3";
    first.sizeBytes = 2000398934016;
    first.rotational = true;
    first.logicalSectorBytes = 512;
    first.physicalSectorBytes = 4096;
    first.transport = Transport::Usb;
    first.link = LinkRate{"480 Mbit/s", 480000000};
    DiskIdentity second = first;
    second.name = "sdc";
    second.rotational.reset();
    second.link = LinkRate{"5.0 Gbit/s", 5000000000};
    storage.disks = {first, second};
    return record;
}

// Four complete runs whose write phase ran at 80, 90, 100 and 200 MB/s.
inline RunRecord FourRuns() {
    RunRecord record = Complete();
    record.settings.runs = 4;
    const MeasuredRun model = record.runs[0];
    record.runs.clear();
    for (double rate : {100.0, 80.0, 200.0, 90.0}) {
        MeasuredRun run = model;
        run.phases[0].mbPerSecond = rate;
        record.runs.push_back(run);
    }
    return record;
}

// A run at depth 32 on two threads through io_uring: each phase with its latency figures and the
// depth the device saw.
inline RunRecord AtDepth() {
    RunRecord record = Complete();
    record.settings.depth = {32, 2};
    record.settings.engine = IoEngine::IoUring;
    double p50 = 61.0;
    for (PhaseRecord& phase : record.runs[0].phases) {
        phase.engine = IoEngine::IoUring;
        LatencySummary latency;
        latency.count = phase.bytes / (64 * 1024);
        latency.meanUs = p50 * 1.25;
        latency.p50Us = p50;
        latency.p90Us = p50 * 2;
        latency.p99Us = p50 * 3;
        latency.p999Us = p50 * 6.75;
        latency.p9999Us = p50 * 12.5;
        latency.maxUs = 1250.5;
        phase.latency = latency;
        phase.deviceQueueDepth = 31.42;
        p50 *= 2;
    }
    record.runs[0].phases[2].deviceQueueDepth.reset(); // no counter to read
    // The clock's own time of each phase, a little more than its whole ms.
    for (PhaseRecord& phase : record.runs[0].phases) {
        phase.elapsedNs = phase.elapsedMs * 1'000'000ull + 123'456;
        phase.depthRan = record.settings.depth;
    }
    record.runs[0].phases[0].spaceAllocated = true;
    // 1638 operations support no p99.99: its rank would be the slowest operation.
    record.runs[0].phases[2].latency->p9999Us.reset();
    return record;
}

// The threads engine asked for 1024 in flight on each of 2 threads ran 512 on each, into a file
// system that could only be given the file's length; its phases short.
inline RunRecord CappedThreads() {
    RunRecord record = AtDepth();
    record.settings.requestedDepth = DepthSettings{1024, 2};
    record.settings.depth = {512, 2};
    record.settings.engine = IoEngine::Threads;
    for (PhaseRecord& phase : record.runs[0].phases) {
        phase.engine = IoEngine::Threads;
        phase.depthRan = record.settings.depth;
    }
    record.runs[0].phases[0].spaceAllocated = false;
    // 512 writes: no p99.9 or p99.99.
    LatencySummary& latency = *record.runs[0].phases[0].latency;
    latency.count = 512;
    latency.p999Us.reset();
    latency.p9999Us.reset();
    return record;
}

// A profile of two figures at 0.3 s each through io_uring: the first with too few operations
// for a p99.9, the second with its tail.
inline RunRecord Profile() {
    RunRecord record = Header();
    record.kind = RecordKind::Profile;
    record.settings.sizeMB = 64;
    record.settings.blockKB = 0;
    record.settings.randomReadWrite = false;
    record.settings.figureMs = 300;
    record.settings.engine = IoEngine::IoUring;
    const auto figure = [](ProfileFigure which, std::uint64_t operations, double p999Us) {
        PhaseRecord result = Done(TimedPhase::Read, operations * which.blockSizeKB * 1024, 300, 0.0,
                                  std::nullopt, Verdict::Unknown, "");
        result.elapsedNs = 300'250'000;
        result.mbPerSecond = operations * which.blockSizeKB / 1024.0 / 0.30025;
        result.operationsPerSecond = operations / 0.30025;
        result.microsecondsPerOperation = 300'250.0 / operations;
        result.line = "fixture";
        result.engine = IoEngine::IoUring;
        result.depthRan = which.depth;
        LatencySummary latency;
        latency.count = operations;
        latency.meanUs = 2170.0;
        latency.p50Us = 2000.0;
        latency.p90Us = 2600.0;
        latency.p99Us = 4100.0;
        if (p999Us > 0) latency.p999Us = p999Us;
        latency.maxUs = 32800.0;
        result.latency = latency;
        return ProfileFigureRecord{which, TransferKind::Read, result};
    };
    record.figures = {figure(kProfileFigures[1], 134, 0.0),
                      figure(kProfileFigures[3], 3383, 11900.0)};
    return record;
}

// A sustained write of 3 GB that fell after 2 GB, stalled once and was warm, then was stopped.
inline RunRecord Sustained() {
    RunRecord record = Header();
    record.settings.sizeMB = 4096;
    record.settings.blockKB = 1024;
    PhaseRecord write = Done(TimedPhase::Write, 3072 * kMB, 25000, 122.9, 3072 * kMB, Verdict::Disk,
                             "3072.0MB, 25.000s, 122.9MB per second");
    write.end = PhaseEnd::Aborted;
    write.verdict.reset();
    write.samples = {{100, 40 * kMB}, {5000, 2048 * kMB}, {14000, 2300 * kMB}, {25000, 3072 * kMB}};
    record.runs = {MeasuredRun{{write}}};
    SustainedFacts facts;
    facts.plannedBytes = 4096 * kMB;
    facts.reserveBytes = 2048 * kMB;
    facts.freeBytesBefore = 6144 * kMB;
    facts.end = SustainedEnd::Stopped;
    facts.temperatures = {{0, 41.5}, {1000, 44.0}, {2000, 61.25}};
    facts.reading.plateaus = {{0, 2048 * kMB, 0, 5000, 409.6},
                              {2048 * kMB, 3072 * kMB, 5000, 25000, 64.3}};
    facts.reading.falls = {{2048 * kMB, 5000, 409.6, 64.3}};
    facts.reading.stalls = {{2100 * kMB, 6000, 3500}};
    facts.sentence = CurveSentence(facts.reading, facts.HighestCelsius());
    record.kind = RecordKind::Sustained;
    record.sustained = facts;
    return record;
}

} // namespace sample
