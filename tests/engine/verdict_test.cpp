// The verdict on a completed phase: each rule, its order, and the sentences people read.
#include "engine/verdict.h"
#include "platform/file_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a phase's byte counts, speed and storage turn into a verdict and into the sentence
// shown for it. The first half builds VerdictFacts by hand: one builder gives a plain counted
// device, and wrappers stacked around it change one aspect each before JudgeVerdict or
// VerdictSentence sees the result. The second half starts a step earlier, from a StorageIdentity
// and a PhaseRecord, and lets JudgePhase write verdict and text back into the record. Its last
// table adds the planned split into reads and writes, so that a shortfall in one direction cannot
// hide behind a surplus in the other.
constexpr std::uint64_t kMB = 1048576;
// 480000000 bits are 60000000 bytes, and divided by 1048576 that is 57.22 MB/s. The table's rates
// of 57.2 and 57.3 sit on either side of this limit, so changing the constant moves both cases.
constexpr std::uint64_t kUsb2BitsPerSecond = 480000000; // 57.2 MB/s

// One row of the rule table. The text in what is free prose, shown in listings and failure
// messages but not used as the test's name.
struct VerdictCase {
    const char* what;
    VerdictFacts facts;
    Verdict expected;
};

// The starting point for the wrappers below: a device with counters, no link, no memory backing
// and no loop device. An empty deviceBytes here means that the device exists but its counters gave
// nothing, which differs from having no counted device.
VerdictFacts Facts(std::uint64_t phaseBytes, std::optional<std::uint64_t> deviceBytes,
                   double mbPerSecond) {
    VerdictFacts facts;
    facts.phaseBytes = phaseBytes;
    facts.deviceBytes = deviceBytes;
    facts.hasCountedDevice = true;
    facts.mbPerSecond = mbPerSecond;
    return facts;
}

// Takes the facts by value, so wrappers can be nested and the caller's copy stays as it was. The
// text is fixed, so it agrees with the number only when kUsb2BitsPerSecond is passed.
VerdictFacts WithLink(VerdictFacts facts, std::uint64_t bitsPerSecond) {
    facts.linkBitsPerSecond = bitsPerSecond;
    facts.linkText = "480 Mbit/s";
    return facts;
}

// Also removes any device count the inner builder set, but leaves a link in place. That is why the
// case with a link still has a 3000 MB/s rate far over 57.2 to tempt the link rule, and must come
// out as Memory.
VerdictFacts OnMemory(VerdictFacts facts) {
    facts.memoryBacked = true;
    facts.hasCountedDevice = false;
    facts.deviceBytes.reset();
    facts.fileSystemType = "tmpfs";
    return facts;
}

// Drops both the device flag and the count, the state of storage that no counted device stands
// behind.
VerdictFacts WithoutCounters(VerdictFacts facts) {
    facts.hasCountedDevice = false;
    facts.deviceBytes.reset();
    return facts;
}

// On a loop device that reaches its backing file through the page cache.
VerdictFacts OverCachedLoop(VerdictFacts facts) {
    // Both strings reappear word for word in the sentence test for loop devices, so they must
    // change together with it.
    facts.cachedLoop = CachedLoopDevice{"loop3", "/var/tmp/x.img"};
    return facts;
}

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.what;
}

// Carries no state of its own; it only ties the rows to the test body.
class VerdictTable : public testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTable, JudgesThePhase) {
    // The row's text is added to a failure because the generated test name holds only an index.
    EXPECT_EQ(JudgeVerdict(GetParam().facts), GetParam().expected) << GetParam().what;
}

// The rows fix the threshold and the order of the rules. Of 100 MB, 95 MB still counts as Disk,
// and one byte less is Cache. Where two rules apply, the row names the winner: 10 of 100 MB at 500
// MB/s breaks both the share and the link and must be Cache. A cached loop device with unread
// counters is Cache too, not Unknown, so that rule cannot wait for the counters.
INSTANTIATE_TEST_SUITE_P(
    Rules, VerdictTable,
    testing::Values(
        VerdictCase{"every byte", Facts(100 * kMB, 100 * kMB, 40.0), Verdict::Disk},
        VerdictCase{"more than asked (metadata)", Facts(100 * kMB, 101 * kMB, 40.0), Verdict::Disk},
        VerdictCase{"exactly 95 %", Facts(100 * kMB, 95 * kMB, 40.0), Verdict::Disk},
        VerdictCase{"a byte under 95 %", Facts(100 * kMB, 95 * kMB - 1, 40.0), Verdict::Cache},
        VerdictCase{"3 %", Facts(100 * kMB, 3 * kMB, 900.0), Verdict::Cache},
        VerdictCase{"nothing moved", Facts(100 * kMB, 0, 900.0), Verdict::Cache},
        VerdictCase{"memory file system, no device", OnMemory(Facts(100 * kMB, {}, 3000.0)),
                    Verdict::Memory},
        VerdictCase{"memory before anything else",
                    OnMemory(WithLink(Facts(100 * kMB, 0, 3000.0), kUsb2BitsPerSecond)),
                    Verdict::Memory},
        VerdictCase{"no counted device", WithoutCounters(Facts(100 * kMB, {}, 90.0)),
                    Verdict::Unknown},
        VerdictCase{"a device whose counters were not read", Facts(100 * kMB, {}, 90.0),
                    Verdict::Unknown},
        VerdictCase{"faster than a USB 2.0 link",
                    WithLink(Facts(100 * kMB, 100 * kMB, 57.3), kUsb2BitsPerSecond),
                    Verdict::FasterThanLink},
        VerdictCase{"just under the link",
                    WithLink(Facts(100 * kMB, 100 * kMB, 57.2), kUsb2BitsPerSecond), Verdict::Disk},
        VerdictCase{"the cache before the link",
                    WithLink(Facts(100 * kMB, 10 * kMB, 500.0), kUsb2BitsPerSecond),
                    Verdict::Cache},
        // The loop device's counters count what reached it, not what reached the disk.
        VerdictCase{"a cached loop device that moved every byte",
                    OverCachedLoop(Facts(100 * kMB, 100 * kMB, 7585.0)), Verdict::Cache},
        VerdictCase{"a cached loop device whose counters were not read",
                    OverCachedLoop(Facts(100 * kMB, {}, 7585.0)), Verdict::Cache},
        VerdictCase{"a cached loop device before the link",
                    OverCachedLoop(WithLink(Facts(100 * kMB, 100 * kMB, 30.0), kUsb2BitsPerSecond)),
                    Verdict::Cache}),
    [](const testing::TestParamInfo<VerdictCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and the
        // descriptions contain spaces and percent signs. The index starts at 0 and shifts when a
        // row is inserted.
        return "case" + std::to_string(info.index);
    });

TEST(VerdictName, NamesEveryVerdict) {
    EXPECT_STREQ(VerdictName(Verdict::Disk), "disk");
    EXPECT_STREQ(VerdictName(Verdict::Cache), "cache");
    EXPECT_STREQ(VerdictName(Verdict::Compressed), "compressed or deduplicated");
    EXPECT_STREQ(VerdictName(Verdict::Memory), "memory");
    EXPECT_STREQ(VerdictName(Verdict::FasterThanLink), "faster than the link");
    EXPECT_STREQ(VerdictName(Verdict::Unknown), "unknown");
}

TEST(VerdictSentence, SaysHowMuchTheDiskMoved) {
    // 3.5 of 100 MB must read as 3%: the share is cut down to a whole percent, not rounded to 4.
    const VerdictFacts facts = Facts(100 * kMB, 3 * kMB + kMB / 2, 900.0);
    EXPECT_EQ(VerdictSentence(Verdict::Cache, facts),
              "the disk moved 3% of these bytes; the figure is mostly the cache's");
}

TEST(VerdictSentence, NamesTheRateAndTheLink) {
    // The sentence needs both figures in the same unit, so the 57.2 MB/s in it comes from the bit
    // rate while 480 Mbit/s is the link's own text.
    const VerdictFacts facts = WithLink(Facts(100 * kMB, 100 * kMB, 83.0), kUsb2BitsPerSecond);
    EXPECT_EQ(VerdictSentence(Verdict::FasterThanLink, facts),
              "83.0 MB/s is more than the disk's stated link (480 Mbit/s, 57.2 MB/s at most) can "
              "carry; the figure cannot be the disk's");
}

TEST(VerdictSentence, NamesTheLoopDeviceAndItsBackingFile) {
    const VerdictFacts facts = OverCachedLoop(Facts(100 * kMB, 100 * kMB, 7585.0));
    EXPECT_EQ(VerdictSentence(Verdict::Cache, facts),
              "the loop device loop3 reads and writes its backing file /var/tmp/x.img through the "
              "page cache; the figure is the cache's, not the disk's");
    // A copy that keeps the loop device but loses its file name: the sentence must then close up
    // without a path or a doubled space.
    VerdictFacts unnamed = facts;
    unnamed.cachedLoop->backingFile.clear();
    EXPECT_EQ(VerdictSentence(Verdict::Cache, unnamed),
              "the loop device loop3 reads and writes its backing file through the page cache; "
              "the figure is the cache's, not the disk's");
}

TEST(VerdictSentence, NamesTheMemoryFileSystemAndSaysWhenThereAreNoCounters) {
    EXPECT_EQ(VerdictSentence(Verdict::Memory, OnMemory(Facts(kMB, {}, 1.0))),
              "the folder is held in memory (tmpfs); the figure is the memory's, not a disk's");
    // Only the key words are checked here, so the rest of this sentence may be reworded freely.
    EXPECT_NE(VerdictSentence(Verdict::Unknown, Facts(kMB, {}, 1.0)).find("no disk counters"),
              std::string::npos);
    // A Disk verdict needs no explanation; later tests rely on this empty text to recognise it.
    EXPECT_EQ(VerdictSentence(Verdict::Disk, Facts(kMB, kMB, 1.0)), "");
}

// Text and number describe the same link, as the ceiling is reckoned from the number and the
// sentence quotes the text.
DiskIdentity UsbDisk(const char* name) {
    DiskIdentity disk;
    disk.name = name;
    disk.transport = Transport::Usb;
    disk.link = LinkRate{"480 Mbit/s", kUsb2BitsPerSecond};
    return disk;
}

// The device moved exactly what the phase asked for, so the share rule is met and only speed or
// storage can change the verdict. The phase's end is left at its default, which has to count as
// completed, or JudgePhase would give no verdict.
PhaseRecord DonePhase(double mbPerSecond) {
    PhaseRecord phase;
    phase.bytes = 100 * kMB;
    phase.deviceBytes = 100 * kMB;
    phase.mbPerSecond = mbPerSecond;
    return phase;
}

// All 100 MB reached the disk, so nothing but the 83 MB/s against 57.2 can decide this one.
TEST(VerdictFactsOf, OneUsbDiskCapsTheRateAtItsLink) {
    StorageIdentity storage;
    storage.device = "sdb1";
    storage.fileSystemType = "ext4";
    storage.disks = {UsbDisk("sdb")};
    PhaseRecord phase = DonePhase(83.0);
    JudgePhase(storage, phase);
    EXPECT_EQ(phase.verdict, Verdict::FasterThanLink);
    EXPECT_NE(phase.verdictText.find("480 Mbit/s"), std::string::npos) << phase.verdictText;
}

// A stripe over two USB 2.0 disks can deliver more than one link: 83 MB/s is not proof of a
// cache there.
TEST(VerdictFactsOf, DisksTogetherCarryTheSumOfTheirLinks) {
    StorageIdentity storage;
    storage.device = "md0";
    // Two links add up to 960000000 bits per second, about 114.4 MB/s, and 83 stays below that.
    // Taking a single link as the limit would turn this into FasterThanLink.
    storage.disks = {UsbDisk("sdb"), UsbDisk("sdc")};
    PhaseRecord phase = DonePhase(83.0);
    JudgePhase(storage, phase);
    EXPECT_EQ(phase.verdict, Verdict::Disk);
    EXPECT_EQ(phase.verdictText, "");
}

TEST(VerdictFactsOf, ADiskWithoutAStatedLinkSetsNoCeiling) {
    StorageIdentity storage;
    storage.device = "md0";
    // The second disk is default-made and states no link. Summing only the known links would give
    // a limit that the pair might rightly exceed, so the limit must stay empty.
    storage.disks = {UsbDisk("sdb"), DiskIdentity{}};
    EXPECT_FALSE(VerdictFactsOf(storage, DonePhase(83.0)).linkBitsPerSecond);
}

// directIo has three states: true, false and not known. The backing file is built from the name,
// which lets the test work out the expected path from the name alone.
DiskIdentity LoopDisk(const char* name, std::optional<bool> directIo) {
    DiskIdentity disk;
    disk.name = name;
    disk.transport = Transport::Loop;
    disk.backingFile = std::string("/srv/") + name + ".img";
    disk.loopDirectIo = directIo;
    return disk;
}

// States no link, so even 7585 MB/s meets no ceiling and the counters alone decide.
DiskIdentity SataDisk(const char* name) {
    DiskIdentity disk;
    disk.name = name;
    disk.transport = Transport::Sata;
    return disk;
}

// Only a loop device the system says reaches its file through the page cache makes the figure
// the cache's; one with direct I/O, or whose way is not known, is judged by its counters.
struct LoopCase {
    const char* name;
    std::vector<DiskIdentity> disks;
    // Names which of the disks must be picked as the culprit, not merely whether one was found.
    std::string cachedLoopName; // empty: none
    Verdict expected;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class VerdictOnLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(VerdictOnLoop, ACachedLoopDeviceBeneathMakesTheFigureTheCaches) {
    const LoopCase& c = GetParam();
    StorageIdentity storage;
    // A single disk is the device itself; several stand beneath an array with a name of its own.
    storage.device = c.disks.size() == 1 ? c.disks[0].name : "md0";
    storage.fileSystemType = "ext4";
    storage.disks = c.disks;
    PhaseRecord phase = DonePhase(7585.0);
    // The facts are looked at before the judgement, so a failure shows whether the wrong loop
    // device was picked or the right one was judged wrongly.
    const VerdictFacts facts = VerdictFactsOf(storage, phase);
    EXPECT_EQ(facts.cachedLoop ? facts.cachedLoop->name : std::string(), c.cachedLoopName);
    // The optional must hold a value before it is read; the comparison above already reports a
    // device that is wrongly absent.
    if (facts.cachedLoop) {
        EXPECT_EQ(facts.cachedLoop->backingFile, "/srv/" + c.cachedLoopName + ".img");
    }
    JudgePhase(storage, phase);
    EXPECT_EQ(phase.verdict, c.expected) << phase.verdictText;
    if (c.expected == Verdict::Cache) {
        EXPECT_NE(phase.verdictText.find("/srv/" + c.cachedLoopName + ".img"), std::string::npos)
            << phase.verdictText;
    }
}

// In the mirror, loop1 uses direct I/O and must be passed over although it comes first, so the
// search cannot stop at the first loop device. The names serve as test names and therefore must be
// unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Disks, VerdictOnLoop,
    testing::Values(
        LoopCase{"ThroughThePageCache", {LoopDisk("loop3", false)}, "loop3", Verdict::Cache},
        LoopCase{"DirectIo", {LoopDisk("loop3", true)}, "", Verdict::Disk},
        LoopCase{"WayNotKnown", {LoopDisk("loop3", std::nullopt)}, "", Verdict::Disk},
        // A mirror of a disk and a cached loop device: part of it is the cache's.
        LoopCase{"MirroredWithACachedLoop",
                 {SataDisk("sda"), LoopDisk("loop1", true), LoopDisk("loop2", false)},
                 "loop2",
                 Verdict::Cache},
        LoopCase{"NoLoopAtAll", {SataDisk("sda")}, "", Verdict::Disk}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Judging an aborted phase must also wipe a verdict and text left from before. The same record is
// then marked as done and judged again, which shows that the end of the phase alone made the
// difference.
TEST(JudgePhase, OnlyCompletedPhasesGetAVerdict) {
    StorageIdentity storage;
    storage.fileSystemType = "tmpfs";
    PhaseRecord phase = DonePhase(3000.0);
    phase.end = PhaseEnd::Aborted;
    phase.verdict = Verdict::Disk;
    phase.verdictText = "stale";
    JudgePhase(storage, phase);
    EXPECT_FALSE(phase.verdict);
    EXPECT_EQ(phase.verdictText, "");
    phase.end = PhaseEnd::Done;
    JudgePhase(storage, phase);
    // The record still claims 100 MB moved by a device, yet the tmpfs type wins over the counters.
    EXPECT_EQ(phase.verdict, Verdict::Memory);
}

// Each direction against its own share: the device's reads and writes as a phase of the plan
// sent them, uncached or through the cache.
struct ApartCase {
    const char* name;
    TimedPhase phase;
    // Matters to the random phase, whose operations it splits into reads and writes; the other
    // rows leave it false.
    bool randomReadWrite;
    CacheMode cacheMode;
    // Whole megabytes, scaled by kMB in the test, for easy comparison with the 100 MB or 10 MB
    // that the phase asks for.
    std::uint64_t deviceReadMB;
    std::uint64_t deviceWrittenMB;
    Verdict expected;
};

void PrintTo(const ApartCase& c, std::ostream* os) {
    *os << c.name;
}

// An empty fixture again; plan and record are built afresh in the test body for each row.
class VerdictApart : public testing::TestWithParam<ApartCase> {};

// 100 MB in 1 MB blocks: the random phase makes 10 operations, in read/write mode 5 writes and
// 5 reads.
TEST_P(VerdictApart, JudgesReadsByReadsAndWritesByWrites) {
    const ApartCase& c = GetParam();
    RunSettings settings;
    settings.testSizeMB = 100;
    settings.blockSizeKB = 1024;
    settings.cacheMode = c.cacheMode;
    // The settings must yield a plan, since the result is dereferenced at once.
    const RunPlan plan = *PlanRun(settings);
    const PhaseTraffic traffic = TrafficOf(c.phase, plan, c.randomReadWrite);
    // The split may not lose or invent bytes: a random phase in read/write mode gives 5 MB and 5
    // MB, which must add up to its 10 MB.
    EXPECT_EQ(traffic.readBytes + traffic.writtenBytes, plan.PhaseBytes(c.phase));
    PhaseRecord phase;
    phase.phase = c.phase;
    phase.bytes = plan.PhaseBytes(c.phase);
    phase.mbPerSecond = 100.0;
    phase.deviceReadBytes = c.deviceReadMB * kMB;
    phase.deviceWrittenBytes = c.deviceWrittenMB * kMB;
    // The sum is filled in as well, so a judgement that looked only at the sum would pass rows
    // that must fail.
    phase.deviceBytes = *phase.deviceReadBytes + *phase.deviceWrittenBytes;
    // No disks are listed, so despite the device's name there is no cached loop device to settle
    // the verdict, and the byte shares decide.
    StorageIdentity storage;
    storage.device = "loop0";
    storage.fileSystemType = "btrfs";
    JudgePhase(storage, phase, traffic);
    EXPECT_EQ(phase.verdict, c.expected) << phase.verdictText;
    // Holds both ways: a Disk verdict has no text, and every other verdict must explain itself.
    EXPECT_EQ(phase.verdictText.empty(), c.expected == Verdict::Disk) << phase.verdictText;
}

// The same shortfall is named by the way the bytes were sent: 10 of 100 MB written is Cache with
// caching on, but Compressed with it off. In the last row the reads are complete at 5 of 5 MB
// while the writes reach 1 of 5, or 20 %, so the writes alone decide.
INSTANTIATE_TEST_SUITE_P(
    Directions, VerdictApart,
    testing::Values(
        // The write-back of the write phase's dirty pages during a cached read is no read.
        ApartCase{"CachedReadWithWriteBack", TimedPhase::Read, false, CacheMode::Enabled, 0, 100,
                  Verdict::Cache},
        ApartCase{"DirectReadFromTheDisk", TimedPhase::Read, false, CacheMode::Disabled, 100, 0,
                  Verdict::Disk},
        // Reads during a write (metadata, read-modify-write) do not make up for unwritten bytes.
        ApartCase{"CachedWriteWithReads", TimedPhase::Write, false, CacheMode::Enabled, 100, 10,
                  Verdict::Cache},
        ApartCase{"DirectWriteOnTheDisk", TimedPhase::Write, false, CacheMode::Disabled, 0, 100,
                  Verdict::Disk},
        // Every block the same data, written past the cache, and the disk saw a tenth of it.
        ApartCase{"DirectWriteCompressed", TimedPhase::Write, false, CacheMode::Disabled, 0, 10,
                  Verdict::Compressed},
        ApartCase{"RandomReadOnly", TimedPhase::Random, false, CacheMode::Disabled, 10, 0,
                  Verdict::Disk},
        ApartCase{"RandomReadWriteBothShares", TimedPhase::Random, true, CacheMode::Disabled, 5, 5,
                  Verdict::Disk},
        // The sum (10 MB) would pass; the reads' own share does not.
        ApartCase{"RandomReadWriteReadsShort", TimedPhase::Random, true, CacheMode::Enabled, 0, 10,
                  Verdict::Cache},
        ApartCase{"RandomReadWriteWritesShortDirect", TimedPhase::Random, true, CacheMode::Disabled,
                  5, 1, Verdict::Compressed}),
    [](const testing::TestParamInfo<ApartCase>& info) { return std::string(info.param.name); });

// A stretch that moves its bytes one way: a profile's figure, the sustained write.
TEST(OneWayTraffic, SendsTheBytesTheWayTheTransferGoes) {
    // The flag that asks for unbuffered access is what sets direct; the calls with 0 leave it
    // unset.
    const PhaseTraffic read = OneWayTraffic(TransferKind::Read, 7 * kMB, FILE_FLAG_NO_BUFFERING);
    EXPECT_EQ(read.readBytes, 7 * kMB);
    EXPECT_EQ(read.writtenBytes, 0u);
    EXPECT_TRUE(read.direct);
    const PhaseTraffic write = OneWayTraffic(TransferKind::Write, 9 * kMB, 0);
    EXPECT_EQ(write.readBytes, 0u);
    EXPECT_EQ(write.writtenBytes, 9 * kMB);
    EXPECT_FALSE(write.direct);
    // A mixed transfer does not tell how its bytes divide, so both directions stay at zero rather
    // than being guessed.
    const PhaseTraffic mixed = OneWayTraffic(TransferKind::ReadWrite, 9 * kMB, 0);
    EXPECT_EQ(mixed.readBytes + mixed.writtenBytes, 0u) << "judged by the sum instead";
}

TEST(VerdictSentence, SaysWhatTheDiskWroteOfAnUncachedWrite) {
    VerdictFacts facts = Facts(100 * kMB, 12 * kMB, 900.0);
    // In order: bytes read, bytes written, and whether they went past the cache. Without the last
    // flag the shortfall would be put down to the cache.
    facts.traffic = {0, 100 * kMB, true};
    facts.deviceReadBytes = 0;
    facts.deviceWrittenBytes = 12 * kMB;
    // Stops the test here if the verdict differs, as the sentence below is worded for Compressed.
    // The 12% in it is 12 of the 100 MB written.
    ASSERT_EQ(JudgeVerdict(facts), Verdict::Compressed);
    EXPECT_EQ(VerdictSentence(Verdict::Compressed, facts),
              "the disk wrote 12% of the bytes sent past the cache; every block carries the same "
              "data, so a compressing or deduplicating layer kept the rest from it; the figure is "
              "not the disk's");
}

} // namespace
