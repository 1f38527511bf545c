// The verdicts on stretches that move their bytes one way, a profile's figures and the sustained
// write: each judged by its own direction of the device's counters, never by their sum.
#include "engine/profile_record.h"
#include "engine/profile_run.h"
#include "engine/sustained_write.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills in phase records by hand, with the bytes a stretch moved and the bytes the device counted
// in each direction, and passes them to the two judging functions. No file is opened and no device
// is read, so the counters can take combinations that a real run would rarely give. The profile
// figures come first, then the sustained write; both check the verdict and whether a text goes
// with it. The cache mode reaches the judge as open flags for a figure and inside the run plan for
// the sustained write.
constexpr std::uint64_t kMB = 1048576;

// The same identity serves every test here, so a difference in verdict comes from the counters,
// the direction, the cache mode or how the phase ended, not from the storage.
StorageIdentity CountedDisk() {
    StorageIdentity storage;
    storage.device = "vda";
    storage.fileSystemType = "btrfs";
    return storage;
}

// The two device amounts are read against a fixed 100 MB moved, so they are also percentages: 10
// written means the device took a tenth.
struct FigureCase {
    const char* name;
    std::size_t figureIndex; // in kProfileFigures
    TransferKind transfer;
    CacheMode cacheMode;
    std::uint64_t deviceReadMB; // while the figure moved 100 MB
    std::uint64_t deviceWrittenMB;
    // Also settles the text: the Disk verdict must come with an empty one, and the other verdicts
    // must explain themselves.
    Verdict expected;
};

void PrintTo(const FigureCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileFigureVerdict : public testing::TestWithParam<FigureCase> {};

TEST_P(ProfileFigureVerdict, JudgesTheFiguresOwnDirection) {
    const FigureCase& c = GetParam();
    // The index is checked by at(), so a case pointing past the table throws and fails instead of
    // reading beyond it.
    const ProfileFigure& figure = kProfileFigures.at(c.figureIndex);
    ProfileFigureRecord record{figure, c.transfer, {}};
    record.result.end = PhaseEnd::Done;
    record.result.bytes = 100 * kMB;
    record.result.mbPerSecond = 500.0;
    record.result.deviceReadBytes = c.deviceReadMB * kMB;
    record.result.deviceWrittenBytes = c.deviceWrittenMB * kMB;
    // The sum is kept consistent with its two parts, as a measured record has it. With 90 MB read
    // and 10 MB written it comes to the full 100 MB, so a judge looking at the sum would answer
    // Disk where the case expects Compressed.
    record.result.deviceBytes = (c.deviceReadMB + c.deviceWrittenMB) * kMB;
    JudgeProfileFigure(CountedDisk(), ProfileOpenFlags(c.cacheMode, figure.access), record);
    EXPECT_EQ(record.result.verdict, c.expected) << record.result.verdictText;
    EXPECT_EQ(record.result.verdictText.empty(), c.expected == Verdict::Disk)
        << record.result.verdictText;
}

// The same shortfall is named by the cache mode and the direction. A write with 10 of 100 MB on
// the device is Compressed when uncached and Cache when cached, while an uncached read with 50 of
// 100 MB is Cache, not Compressed.
INSTANTIATE_TEST_SUITE_P(
    Figures, ProfileFigureVerdict,
    testing::Values(
        // Every write of a figure sends the same block: past the cache, a device that took a
        // tenth of it sits under a layer that compresses or deduplicates.
        FigureCase{"UncachedSequentialWriteTheDeviceWroteATenthOf", 0, TransferKind::Write,
                   CacheMode::Disabled, 0, 10, Verdict::Compressed},
        FigureCase{"UncachedRandomWriteTheDeviceWroteATenthOf", 3, TransferKind::Write,
                   CacheMode::Disabled, 0, 10, Verdict::Compressed},
        // Reads beside the writes (metadata) make the sum whole; the writes are still short.
        FigureCase{"UncachedWriteWithReadsBeside", 2, TransferKind::Write, CacheMode::Disabled, 90,
                   10, Verdict::Compressed},
        FigureCase{"UncachedWriteOnTheDisk", 0, TransferKind::Write, CacheMode::Disabled, 0, 100,
                   Verdict::Disk},
        FigureCase{"CachedWriteShort", 1, TransferKind::Write, CacheMode::Enabled, 0, 10,
                   Verdict::Cache},
        FigureCase{"UncachedReadFromTheDisk", 2, TransferKind::Read, CacheMode::Disabled, 100, 0,
                   Verdict::Disk},
        // The write-back of earlier writes during a read is no read.
        FigureCase{"CachedReadDuringWriteBack", 0, TransferKind::Read, CacheMode::Enabled, 0, 100,
                   Verdict::Cache},
        FigureCase{"UncachedReadShort", 3, TransferKind::Read, CacheMode::Disabled, 50, 0,
                   Verdict::Cache}),
    [](const testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

// Pins the percentage in the text: 6 MB written of 200 MB sent is 3%. The share is taken of the
// bytes sent, and only the start of the text is compared, so its ending may change freely.
TEST(ProfileFigureVerdict, SaysWhatTheDiskWroteOfTheUncachedWrite) {
    ProfileFigureRecord record{kProfileFigures[0], TransferKind::Write, {}};
    record.result.bytes = 200 * kMB;
    record.result.mbPerSecond = 900.0;
    record.result.deviceReadBytes = 0;
    record.result.deviceWrittenBytes = 6 * kMB;
    record.result.deviceBytes = 6 * kMB;
    JudgeProfileFigure(CountedDisk(),
                       ProfileOpenFlags(CacheMode::Disabled, AccessPattern::Sequential), record);
    ASSERT_EQ(record.result.verdict, Verdict::Compressed);
    EXPECT_TRUE(record.result.verdictText.starts_with("the disk wrote 3% of the bytes sent past "
                                                      "the cache"))
        << record.result.verdictText;
}

// The record starts with a verdict and a text already in it, so the test passes only if judging an
// aborted figure clears both. Leaving the record untouched would fail.
TEST(ProfileFigureVerdict, AFigureThatDidNotCompleteHasNone) {
    ProfileFigureRecord record{kProfileFigures[2], TransferKind::Read, {}};
    record.result.end = PhaseEnd::Aborted;
    record.result.bytes = 10 * kMB;
    record.result.deviceReadBytes = 0;
    record.result.deviceWrittenBytes = 0;
    record.result.verdict = Verdict::Disk;
    record.result.verdictText = "stale";
    JudgeProfileFigure(CountedDisk(), ProfileOpenFlags(CacheMode::Disabled, AccessPattern::Random),
                       record);
    EXPECT_FALSE(record.result.verdict);
    EXPECT_EQ(record.result.verdictText, "");
}

struct SustainedCase {
    const char* name;
    CacheMode cacheMode;
    std::uint64_t deviceReadMB; // while the write sent 100 MB
    std::uint64_t deviceWrittenMB;
    Verdict expected;
};

void PrintTo(const SustainedCase& c, std::ostream* os) {
    *os << c.name;
}

class SustainedWriteVerdict : public testing::TestWithParam<SustainedCase> {};

TEST_P(SustainedWriteVerdict, JudgesItsWritesByWhatTheDeviceWrote) {
    const SustainedCase& c = GetParam();
    // The planned size equals the 100 MB the record claims to have written, so plan and record
    // describe one complete write. The cache mode has to be set before planning, as the judge gets
    // it only through the plan.
    RunSettings settings;
    settings.testSizeMB = 100;
    settings.blockSizeKB = 1024;
    settings.cacheMode = c.cacheMode;
    const RunPlan plan = PlanRun(settings).value();
    PhaseRecord write;
    write.end = PhaseEnd::Done;
    write.bytes = 100 * kMB;
    write.mbPerSecond = 300.0;
    write.deviceReadBytes = c.deviceReadMB * kMB;
    write.deviceWrittenBytes = c.deviceWrittenMB * kMB;
    // For 95 MB read and 10 MB written the sum is 105 MB, more than was sent, though the device
    // wrote only a tenth.
    write.deviceBytes = (c.deviceReadMB + c.deviceWrittenMB) * kMB;
    JudgeSustainedWrite(CountedDisk(), plan, write);
    EXPECT_EQ(write.verdict, c.expected) << write.verdictText;
    EXPECT_EQ(write.verdictText.empty(), c.expected == Verdict::Disk) << write.verdictText;
}

// The first case has the device write 101 MB for 100 MB sent, and a little more than was sent
// still counts as Disk. The last two cases share their counters, 95 and 10, and differ only in
// cache mode, which alone turns Compressed into Cache.
INSTANTIATE_TEST_SUITE_P(
    Writes, SustainedWriteVerdict,
    testing::Values(
        SustainedCase{"UncachedOnTheDisk", CacheMode::Disabled, 0, 101, Verdict::Disk},
        SustainedCase{"UncachedTheDeviceWroteATenthOf", CacheMode::Disabled, 0, 10,
                      Verdict::Compressed},
        // The sum would pass: the device's reads do not make up for what it did not write.
        SustainedCase{"UncachedWithReadsBeside", CacheMode::Disabled, 95, 10, Verdict::Compressed},
        SustainedCase{"CachedShort", CacheMode::Enabled, 95, 10, Verdict::Cache}),
    [](const testing::TestParamInfo<SustainedCase>& info) { return std::string(info.param.name); });

} // namespace
