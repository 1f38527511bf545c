#pragma once
// Whether a completed phase's figure is the disk's: judged from what the run already measured
// (the phase's bytes and rate, the device's own counters) and what the system states of the
// folder's storage. Nothing is guessed: without counters the verdict says so.

#include "engine/run_record.h"

#include <cstdint>
#include <optional>
#include <string>

struct VerdictFacts {
    std::uint64_t phaseBytes = 0;
    std::optional<std::uint64_t> deviceBytes; // what the device read and wrote during the phase
    bool hasCountedDevice = false;            // the folder has a block device with counters
    bool memoryBacked = false;                // the folder is on tmpfs or ramfs
    std::string fileSystemType;               // named in the memory sentence
    // The most the disks' stated links carry together; none unless every disk states its link.
    std::optional<std::uint64_t> linkBitsPerSecond;
    std::string linkText;     // the stated link as shown to a person, for the sentence
    double mbPerSecond = 0.0; // the phase's rate, MB = 1048576 bytes
};

// Judged in this order: memory, unknown, cache, faster than the link, disk.
Verdict JudgeVerdict(const VerdictFacts& facts);

// The sentence that explains a verdict other than disk, in the figures of the facts; empty for
// disk. For example "the disk moved 3 % of these bytes; the figure is mostly the cache's".
std::string VerdictSentence(Verdict verdict, const VerdictFacts& facts);

// The facts of a completed phase on the given storage. The link ceiling is the sum of the disks'
// stated links: a phase spread over several disks (a stripe, a mirror's reads) can carry more
// than one link, and "faster than the link" must be certain.
VerdictFacts VerdictFactsOf(const StorageIdentity& storage, const PhaseRecord& phase);

// Sets phase.verdict and phase.verdictText for a completed phase; clears them for any other.
void JudgePhase(const StorageIdentity& storage, PhaseRecord& phase);
