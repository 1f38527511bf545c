#include "engine/verdict.h"

#include "engine/decimal_text.h"

namespace {

constexpr double kBytesPerMB = 1048576.0;
constexpr std::uint64_t kDiskSharePercent = 95;

bool MemoryFileSystem(const std::string& type) {
    return type == "tmpfs" || type == "ramfs";
}

} // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Disk:
        return "disk";
    case Verdict::Cache:
        return "cache";
    case Verdict::Memory:
        return "memory";
    case Verdict::FasterThanLink:
        return "faster than the link";
    case Verdict::Unknown:
        return "unknown";
    }
    return "";
}

Verdict JudgeVerdict(const VerdictFacts& facts) {
    if (facts.memoryBacked) return Verdict::Memory;
    if (!facts.hasCountedDevice || !facts.deviceBytes) return Verdict::Unknown;
    if (*facts.deviceBytes * 100 < facts.phaseBytes * kDiskSharePercent) return Verdict::Cache;
    if (facts.linkBitsPerSecond &&
        facts.mbPerSecond * kBytesPerMB * 8.0 > static_cast<double>(*facts.linkBitsPerSecond))
        return Verdict::FasterThanLink;
    return Verdict::Disk;
}

std::string VerdictSentence(Verdict verdict, const VerdictFacts& facts) {
    switch (verdict) {
    case Verdict::Disk:
        return {};
    case Verdict::Cache: {
        // Whole percent rounded down, as the device line gives it.
        const std::uint64_t percent =
            facts.phaseBytes == 0 ? 0 : facts.deviceBytes.value_or(0) * 100 / facts.phaseBytes;
        return "the disk moved " + std::to_string(percent) +
               " % of these bytes; the figure is mostly the cache's";
    }
    case Verdict::Memory:
        return "the folder is held in memory (" +
               (facts.fileSystemType.empty() ? std::string("tmpfs or ramfs")
                                             : facts.fileSystemType) +
               "); the figure is the memory's, not a disk's";
    case Verdict::FasterThanLink: {
        const double linkMBPerSecond =
            static_cast<double>(facts.linkBitsPerSecond.value_or(0)) / 8.0 / kBytesPerMB;
        const std::string link = facts.linkText.empty() ? std::string() : facts.linkText + ", ";
        return FixedDecimal(facts.mbPerSecond, 1) + " MB/s is more than the disk's stated link (" +
               link + FixedDecimal(linkMBPerSecond, 1) +
               " MB/s at most) can carry; the figure cannot be the disk's";
    }
    case Verdict::Unknown:
        return "there are no disk counters for this folder (network, FUSE or an anonymous "
               "device); whether the disk carried the figure is not known";
    }
    return {};
}

VerdictFacts VerdictFactsOf(const StorageIdentity& storage, const PhaseRecord& phase) {
    VerdictFacts facts;
    facts.phaseBytes = phase.bytes;
    facts.deviceBytes = phase.deviceBytes;
    facts.hasCountedDevice = !storage.device.empty();
    facts.memoryBacked = MemoryFileSystem(storage.fileSystemType);
    facts.fileSystemType = storage.fileSystemType;
    facts.mbPerSecond = phase.mbPerSecond.value_or(0.0);
    std::uint64_t linkSum = 0;
    bool everyLinkStated = !storage.disks.empty();
    for (const DiskIdentity& disk : storage.disks) {
        if (!disk.link) {
            everyLinkStated = false;
            break;
        }
        linkSum += disk.link->bitsPerSecond;
        if (!facts.linkText.empty()) facts.linkText += " + ";
        facts.linkText += disk.link->text;
    }
    if (everyLinkStated)
        facts.linkBitsPerSecond = linkSum;
    else
        facts.linkText.clear();
    return facts;
}

void JudgePhase(const StorageIdentity& storage, PhaseRecord& phase) {
    if (phase.end != PhaseEnd::Done) {
        phase.verdict.reset();
        phase.verdictText.clear();
        return;
    }
    const VerdictFacts facts = VerdictFactsOf(storage, phase);
    phase.verdict = JudgeVerdict(facts);
    phase.verdictText = VerdictSentence(*phase.verdict, facts);
}
