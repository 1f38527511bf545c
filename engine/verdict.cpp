/*
 * Decides whether a phase's speed is really the disk's, by comparing the bytes the phase sent with
 * the bytes the device's counters saw, and puts the reason into words. JudgePhase gathers the
 * facts from the storage and the phase record, takes the verdict from them, then builds the
 * sentence from the same facts. The PhaseTraffic it is given says how many bytes went each way;
 * TrafficOf derives one from a plan, OneWayTraffic from a byte count. No state is kept between
 * calls: the result goes into the phase record.
 */
#include "engine/verdict.h"

#include "engine/byte_units.h"
#include "engine/decimal_text.h"
#include "platform/file_api.h"
#include "platform/file_system_kinds.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint64_t kDiskSharePercent = 95;

} // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Disk:
        return "disk";
    case Verdict::Cache:
        return "cache";
    case Verdict::Compressed:
        return "compressed or deduplicated";
    case Verdict::Memory:
        return "memory";
    case Verdict::FasterThanLink:
        return "faster than the link";
    case Verdict::Unknown:
        return "unknown";
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return "";
}

namespace {

// Both device counts must be there, even for a phase that went one way. The callers dereference
// the two optionals only after this holds, and MovedPercent also relies on one direction being
// nonzero.
bool ApartKnown(const VerdictFacts& facts) {
    return facts.deviceReadBytes && facts.deviceWrittenBytes &&
           facts.traffic.readBytes + facts.traffic.writtenBytes > 0;
}

// The device moved less than 95 % of what was sent its way.
bool Short(std::uint64_t deviceBytes, std::uint64_t sentBytes) {
    // Cross-multiplied, so no rounding blurs the limit: 950 of 1000 gives 95000 < 95000, not
    // short, while 949 is short. With nothing sent the right side is 0, so an idle direction is
    // never short.
    return deviceBytes * 100 < sentBytes * kDiskSharePercent;
}

// Whole percent rounded down, as the device line gives it: of the direction the device fell
// shortest in, when the directions are apart.
std::uint64_t MovedPercent(const VerdictFacts& facts) {
    if (!ApartKnown(facts))
        return facts.phaseBytes == 0 ? 0 : facts.deviceBytes.value_or(0) * 100 / facts.phaseBytes;
    // Starts above any real share, so the first direction with traffic replaces it; ApartKnown has
    // shown there is one. Reads at 900 of 1000 and writes at 300 of 1000 give min(90, 30) = 30.
    std::uint64_t percent = UINT64_MAX;
    if (facts.traffic.readBytes > 0)
        percent = std::min(percent, *facts.deviceReadBytes * 100 / facts.traffic.readBytes);
    if (facts.traffic.writtenBytes > 0)
        percent = std::min(percent, *facts.deviceWrittenBytes * 100 / facts.traffic.writtenBytes);
    return percent;
}

} // namespace

PhaseTraffic TrafficOf(TimedPhase phase, const RunPlan& plan, bool randomReadWrite) {
    PhaseTraffic traffic;
    traffic.direct = (plan.sequentialFlags & FILE_FLAG_NO_BUFFERING) != 0;
    const std::uint64_t bytes = plan.PhaseBytes(phase);
    const auto block = static_cast<std::uint64_t>(plan.blockSizeBytes);
    switch (phase) {
    case TimedPhase::Write:
        traffic.writtenBytes = bytes;
        break;
    case TimedPhase::Read:
        traffic.readBytes = bytes;
        break;
    case TimedPhase::Random:
        if (randomReadWrite) {
            // The alternating loop begins with a write, so an odd count has one write more than
            // reads: 5 operations give 3 writes and 2 reads.
            const auto operations = static_cast<std::uint64_t>(plan.randomOperationCount);
            traffic.writtenBytes = (operations + 1) / 2 * block;
            traffic.readBytes = operations / 2 * block;
        } else {
            traffic.readBytes = bytes;
        }
        break;
    }
    return traffic;
}

PhaseTraffic OneWayTraffic(TransferKind transfer, std::uint64_t movedBytes, DWORD openFlags) {
    PhaseTraffic traffic;
    traffic.direct = (openFlags & FILE_FLAG_NO_BUFFERING) != 0;
    switch (transfer) {
    case TransferKind::Read:
        traffic.readBytes = movedBytes;
        break;
    case TransferKind::Write:
        traffic.writtenBytes = movedBytes;
        break;
    // Both counts left at zero make ApartKnown false, which is what sends a mixed transfer to the
    // summed test.
    case TransferKind::ReadWrite:
        // Not one way: no traffic, and the device's sum is judged against the bytes.
        break;
    }
    return traffic;
}

// The order of the tests matters: the first that applies wins, and the counters are consulted only
// once memory and a cached loop device are ruled out. The link is compared last, for a phase whose
// bytes did reach the device.
Verdict JudgeVerdict(const VerdictFacts& facts) {
    if (facts.memoryBacked) return Verdict::Memory;
    // The device's counters count what reached the loop device, not what reached the disk.
    if (facts.cachedLoop) return Verdict::Cache;
    if (!facts.hasCountedDevice) return Verdict::Unknown;
    if (ApartKnown(facts)) {
        // Direct writes of 1000 bytes with 400 counted are Compressed; the same writes without the
        // direct flag are Cache. A short read alone is Cache in either mode.
        const bool writesShort = Short(*facts.deviceWrittenBytes, facts.traffic.writtenBytes);
        // Written past the cache, the same block again and again: only a layer that compresses
        // or deduplicates can have kept it from the disk.
        if (writesShort && facts.traffic.direct) return Verdict::Compressed;
        if (writesShort || Short(*facts.deviceReadBytes, facts.traffic.readBytes))
            return Verdict::Cache;
    } else {
        if (!facts.deviceBytes) return Verdict::Unknown;
        if (Short(*facts.deviceBytes, facts.phaseBytes)) return Verdict::Cache;
    }
    // Both sides are in bits per second. A phase without a speed counts as 0.0 and so never
    // exceeds a link.
    if (facts.linkBitsPerSecond && facts.mbPerSecond * static_cast<double>(kBytesPerMB) * 8.0 >
                                       static_cast<double>(*facts.linkBitsPerSecond))
        return Verdict::FasterThanLink;
    return Verdict::Disk;
}

std::string DeviceShare(std::uint64_t deviceBytes, std::uint64_t phaseBytes) {
    if (phaseBytes == 0) return "-";
    // Rounded down and not capped: 1100 device bytes for 1000 phase bytes give 110%.
    return std::to_string(deviceBytes * 100 / phaseBytes) + "%";
}

std::string VerdictSentence(Verdict verdict, const VerdictFacts& facts) {
    switch (verdict) {
    case Verdict::Disk:
        return {};
    case Verdict::Cache:
        // Tested first: for a cached loop device the verdict came from the kind of device, not
        // from a measured share, so a percentage would not explain it.
        if (facts.cachedLoop)
            return "the loop device " + facts.cachedLoop->name +
                   " reads and writes its backing file " +
                   (facts.cachedLoop->backingFile.empty() ? std::string()
                                                          : facts.cachedLoop->backingFile + " ") +
                   "through the page cache; the figure is the cache's, not the disk's";
        return "the disk moved " + std::to_string(MovedPercent(facts)) +
               "% of these bytes; the figure is mostly the cache's";
    case Verdict::Compressed:
        return "the disk wrote " + std::to_string(MovedPercent(facts)) +
               "% of the bytes sent past the cache; every block carries the same data, so a "
               "compressing or deduplicating layer kept the rest from it; the figure is not the "
               "disk's";
    case Verdict::Memory:
        return "the folder is held in memory (" +
               (facts.fileSystemType.empty() ? std::string("tmpfs or ramfs")
                                             : facts.fileSystemType) +
               "); the figure is the memory's, not a disk's";
    case Verdict::FasterThanLink: {
        // The link is stated in bits, hence the division by 8 before it stands beside the measured
        // MB/s.
        const double linkMBPerSecond = Megabytes(facts.linkBitsPerSecond.value_or(0)) / 8.0;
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

VerdictFacts VerdictFactsOf(const StorageIdentity& storage, const PhaseRecord& phase,
                            const PhaseTraffic& traffic) {
    VerdictFacts facts;
    facts.phaseBytes = phase.bytes;
    facts.deviceBytes = phase.deviceBytes;
    facts.traffic = traffic;
    facts.deviceReadBytes = phase.deviceReadBytes;
    facts.deviceWrittenBytes = phase.deviceWrittenBytes;
    facts.hasCountedDevice = !storage.device.empty();
    facts.memoryBacked = HeldInMemory(storage.fileSystemType);
    facts.fileSystemType = storage.fileSystemType;
    facts.mbPerSecond = phase.mbPerSecond.value_or(0.0);
    // One cached loop device among the disks is enough for the verdict, so the search ends at the
    // first, and the sentence names that one.
    for (const DiskIdentity& disk : storage.disks) {
        if (disk.transport == Transport::Loop && disk.loopDirectIo == false) {
            facts.cachedLoop = CachedLoopDevice{disk.name, disk.backingFile};
            break;
        }
    }
    std::uint64_t linkSum = 0;
    // False from the start when there are no disks: a link sum of 0 would make any speed above 0
    // look faster than the link.
    bool everyLinkStated = !storage.disks.empty();
    for (const DiskIdentity& disk : storage.disks) {
        // One disk without a stated link voids the total, since the sum of the others would be too
        // low a ceiling for them all.
        if (!disk.link) {
            everyLinkStated = false;
            break;
        }
        linkSum += disk.link->bitsPerSecond;
        if (!facts.linkText.empty()) facts.linkText += " + ";
        facts.linkText += disk.link->text;
    }
    // The else branch drops texts gathered before the unstated disk was met, so linkText never
    // describes a partial sum.
    if (everyLinkStated)
        facts.linkBitsPerSecond = linkSum;
    else
        facts.linkText.clear();
    return facts;
}

void JudgePhase(const StorageIdentity& storage, PhaseRecord& phase, const PhaseTraffic& traffic) {
    // Only a completed phase is judged; clearing both fields also removes a verdict left by an
    // earlier judging of the same record.
    if (phase.end != PhaseEnd::Done) {
        phase.verdict.reset();
        phase.verdictText.clear();
        return;
    }
    const VerdictFacts facts = VerdictFactsOf(storage, phase, traffic);
    phase.verdict = JudgeVerdict(facts);
    phase.verdictText = VerdictSentence(*phase.verdict, facts);
}
