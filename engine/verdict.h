#pragma once
// Whether a completed phase's figure is the disk's: judged from what the run already measured
// (the phase's bytes and rate, the device's own counters) and what the system states of the
// folder's storage. Nothing is guessed: without counters the verdict says so.

#include "engine/run_record.h"

#include <cstdint>
#include <optional>
#include <string>

// What a phase sent each way, and whether it bypassed the cache.
struct PhaseTraffic {
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    bool direct = false; // opened uncached (O_DIRECT)
};

// A completed phase of the plan: the write phase writes its bytes, the read phase reads them,
// the random phase reads its operations or, in read/write mode, writes the even ones (the first
// of each pair) and reads the odd ones.
PhaseTraffic TrafficOf(TimedPhase phase, const RunPlan& plan, bool randomReadWrite);

// A stretch that only reads or only writes the bytes it moved, opened with the given flags: a
// profile's figure, the sustained write. A mixed transfer gives none.
PhaseTraffic OneWayTraffic(TransferKind transfer, std::uint64_t movedBytes, DWORD openFlags);

// A loop device beneath the folder that reaches its backing file through the page cache: the
// cache serves its reads and takes its writes, whatever its own counters say.
struct CachedLoopDevice {
    std::string name;        // loop3
    std::string backingFile; // empty when sysfs did not name it
};

struct VerdictFacts {
    std::uint64_t phaseBytes = 0;
    std::optional<std::uint64_t> deviceBytes; // what the device read and wrote during the phase
    // With the phase's traffic and the device's counts apart, reads are judged against the
    // bytes the phase read and writes against those it wrote; without them, the sum against the
    // phase's bytes.
    PhaseTraffic traffic;
    std::optional<std::uint64_t> deviceReadBytes;
    std::optional<std::uint64_t> deviceWrittenBytes;
    bool hasCountedDevice = false; // the folder has a block device with counters
    bool memoryBacked = false;     // the folder is on tmpfs or ramfs
    std::string fileSystemType;    // named in the memory sentence
    // A loop device beneath that works through the page cache; none for any other storage.
    std::optional<CachedLoopDevice> cachedLoop;
    // The most the disks' stated links carry together; none unless every disk states its link.
    std::optional<std::uint64_t> linkBitsPerSecond;
    std::string linkText;     // the stated link as shown to a person, for the sentence
    double mbPerSecond = 0.0; // the phase's rate, MB = 1048576 bytes
};

// Judged in this order: memory, cache (a loop device beneath that reads and writes through the
// page cache), unknown, compressed or deduplicated (an uncached write the device wrote less than
// 95 % of: every block carries the same data), cache, faster than the link, disk.
Verdict JudgeVerdict(const VerdictFacts& facts);

// The sentence that explains a verdict other than disk, in the figures of the facts; empty for
// disk. For example "the disk moved 3% of these bytes; the figure is mostly the cache's".
std::string VerdictSentence(Verdict verdict, const VerdictFacts& facts);

// The facts of a completed phase on the given storage. The link ceiling is the sum of the disks'
// stated links: a phase spread over several disks (a stripe, a mirror's reads) can carry more
// than one link, and "faster than the link" must be certain. The first loop device the system
// says works through the page cache is the cached loop; one whose way is not known is none.
// Without the traffic (an empty one), the device's sum is judged against the phase's bytes.
VerdictFacts VerdictFactsOf(const StorageIdentity& storage, const PhaseRecord& phase,
                            const PhaseTraffic& traffic = {});

// Sets phase.verdict and phase.verdictText for a completed phase; clears them for any other.
void JudgePhase(const StorageIdentity& storage, PhaseRecord& phase,
                const PhaseTraffic& traffic = {});

// The device's share of a phase's bytes, whole percent rounded down (100% only when the device
// moved every byte the phase asked for): "100%". The one way the verdict, the text block and
// varnel-cli's device line write it.
std::string DeviceShare(std::uint64_t deviceBytes, std::uint64_t phaseBytes);
