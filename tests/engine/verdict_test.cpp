// The verdict on a completed phase: each rule, its order, and the sentences people read.
#include "engine/verdict.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMB = 1048576;
constexpr std::uint64_t kUsb2BitsPerSecond = 480000000; // 57.2 MB/s

struct VerdictCase {
    const char* what;
    VerdictFacts facts;
    Verdict expected;
};

VerdictFacts Facts(std::uint64_t phaseBytes, std::optional<std::uint64_t> deviceBytes,
                   double mbPerSecond) {
    VerdictFacts facts;
    facts.phaseBytes = phaseBytes;
    facts.deviceBytes = deviceBytes;
    facts.hasCountedDevice = true;
    facts.mbPerSecond = mbPerSecond;
    return facts;
}

VerdictFacts WithLink(VerdictFacts facts, std::uint64_t bitsPerSecond) {
    facts.linkBitsPerSecond = bitsPerSecond;
    facts.linkText = "480 Mbit/s";
    return facts;
}

VerdictFacts OnMemory(VerdictFacts facts) {
    facts.memoryBacked = true;
    facts.hasCountedDevice = false;
    facts.deviceBytes.reset();
    facts.fileSystemType = "tmpfs";
    return facts;
}

VerdictFacts WithoutCounters(VerdictFacts facts) {
    facts.hasCountedDevice = false;
    facts.deviceBytes.reset();
    return facts;
}

class VerdictTable : public testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTable, JudgesThePhase) {
    EXPECT_EQ(JudgeVerdict(GetParam().facts), GetParam().expected) << GetParam().what;
}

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
                    Verdict::Cache}),
    [](const testing::TestParamInfo<VerdictCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(VerdictName, NamesEveryVerdict) {
    EXPECT_STREQ(VerdictName(Verdict::Disk), "disk");
    EXPECT_STREQ(VerdictName(Verdict::Cache), "cache");
    EXPECT_STREQ(VerdictName(Verdict::Memory), "memory");
    EXPECT_STREQ(VerdictName(Verdict::FasterThanLink), "faster than the link");
    EXPECT_STREQ(VerdictName(Verdict::Unknown), "unknown");
}

TEST(VerdictSentence, SaysHowMuchTheDiskMoved) {
    const VerdictFacts facts = Facts(100 * kMB, 3 * kMB + kMB / 2, 900.0);
    EXPECT_EQ(VerdictSentence(Verdict::Cache, facts),
              "the disk moved 3 % of these bytes; the figure is mostly the cache's");
}

TEST(VerdictSentence, NamesTheRateAndTheLink) {
    const VerdictFacts facts = WithLink(Facts(100 * kMB, 100 * kMB, 83.0), kUsb2BitsPerSecond);
    EXPECT_EQ(VerdictSentence(Verdict::FasterThanLink, facts),
              "83.0 MB/s is more than the disk's stated link (480 Mbit/s, 57.2 MB/s at most) can "
              "carry; the figure cannot be the disk's");
}

TEST(VerdictSentence, NamesTheMemoryFileSystemAndSaysWhenThereAreNoCounters) {
    EXPECT_EQ(VerdictSentence(Verdict::Memory, OnMemory(Facts(kMB, {}, 1.0))),
              "the folder is held in memory (tmpfs); the figure is the memory's, not a disk's");
    EXPECT_NE(VerdictSentence(Verdict::Unknown, Facts(kMB, {}, 1.0)).find("no disk counters"),
              std::string::npos);
    EXPECT_EQ(VerdictSentence(Verdict::Disk, Facts(kMB, kMB, 1.0)), "");
}

DiskIdentity UsbDisk(const char* name) {
    DiskIdentity disk;
    disk.name = name;
    disk.transport = Transport::Usb;
    disk.link = LinkRate{"480 Mbit/s", kUsb2BitsPerSecond};
    return disk;
}

PhaseRecord DonePhase(double mbPerSecond) {
    PhaseRecord phase;
    phase.bytes = 100 * kMB;
    phase.deviceBytes = 100 * kMB;
    phase.mbPerSecond = mbPerSecond;
    return phase;
}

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
    storage.disks = {UsbDisk("sdb"), UsbDisk("sdc")};
    PhaseRecord phase = DonePhase(83.0);
    JudgePhase(storage, phase);
    EXPECT_EQ(phase.verdict, Verdict::Disk);
    EXPECT_EQ(phase.verdictText, "");
}

TEST(VerdictFactsOf, ADiskWithoutAStatedLinkSetsNoCeiling) {
    StorageIdentity storage;
    storage.device = "md0";
    storage.disks = {UsbDisk("sdb"), DiskIdentity{}};
    EXPECT_FALSE(VerdictFactsOf(storage, DonePhase(83.0)).linkBitsPerSecond);
}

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
    EXPECT_EQ(phase.verdict, Verdict::Memory);
}

} // namespace
