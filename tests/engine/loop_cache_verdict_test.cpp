// A loop device that reaches its backing file through the page cache is a cache, whatever its
// counters say: a run's phases, a profile's figures and the sustained write on it are judged the
// cache's, named with the file. The same loop device with direct I/O carries its figures itself,
// and each figure's record holds what the device read and wrote.
#include "engine_fixtures.h"
#include "platform/private_mount.h"

#include "engine/profile_run.h"
#include "engine/sustained_write.h"
#include "engine/test_run.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class LoopCacheVerdict : public PrivateMountTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PrivateMountTest::SetUp();
        if (IsSkipped()) return;
        direct_ = GetParam();
        disk_ = MountExt4Loop("disk", 64, 0, direct_ ? LoopIo::Direct : LoopIo::Cached);
        if (disk_.point.empty() && !HasFailure())
            GTEST_SKIP() << "no loop device " << (direct_ ? "with" : "without") << " direct I/O";
        ASSERT_FALSE(disk_.point.empty());
        backingFile_ = fs::canonical(scratch_.file("disk.img")).string();
        loopName_ = fs::path(disk_.loop).filename().string();
    }

    // Through the page cache: the cache's, with the loop device and its file named. With direct
    // I/O: the disk's.
    void ExpectJudged(const PhaseRecord& record, const std::string& what) const {
        SCOPED_TRACE(what);
        ASSERT_TRUE(record.verdict.has_value());
        if (direct_) {
            EXPECT_EQ(*record.verdict, Verdict::Disk) << record.verdictText;
            return;
        }
        EXPECT_EQ(*record.verdict, Verdict::Cache) << record.verdictText;
        EXPECT_NE(record.verdictText.find("loop device " + loopName_), std::string::npos)
            << record.verdictText;
        EXPECT_NE(record.verdictText.find(backingFile_), std::string::npos) << record.verdictText;
    }

    // Nothing but what mkfs made.
    void ExpectNoTestFile() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(disk_.point))
            EXPECT_EQ(entry.path().filename(), "lost+found") << "left behind: " << entry.path();
    }

    bool direct_ = false;
    LoopMount disk_;
    std::string backingFile_;
    std::string loopName_;
};

TEST_P(LoopCacheVerdict, RunPhasesAreJudgedByHowTheLoopDeviceReachesItsFile) {
    RunSettings settings;
    settings.testSizeMB = 10;
    settings.blockSizeKB = 256;
    TestRun run(PlanRun(settings).value());
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(disk_.point.c_str());
    RecordingObserver observer;
    EXPECT_TRUE(run.RunPhases(observer).Complete());
    run.End();
    ASSERT_EQ(observer.records.size(), 3u);
    for (const PhaseRecord& record : observer.records)
        ExpectJudged(record, PhaseName(record.phase));
    ExpectNoTestFile();
}

TEST_P(LoopCacheVerdict, ProfileFiguresHoldBothDirectionsAndAreJudged) {
    ProfileSettings settings;
    settings.sizeMB = 16;
    settings.figureMs = 100;
    ProfileRun profile(settings);
    ASSERT_TRUE(profile.PrepareBuffer());
    profile.CreateTestFile(disk_.point.c_str());
    ProfileObserver observer;
    const ProfileResult result = profile.Run(observer);
    profile.End();
    ASSERT_TRUE(result.Complete());
    ASSERT_EQ(result.figures.size(), ProfileSteps().size());
    for (const ProfileFigureRecord& figure : result.figures) {
        const std::string name = ProfileFigureName(figure.figure, figure.transfer);
        SCOPED_TRACE(name);
        const PhaseRecord& measured = figure.result;
        ASSERT_TRUE(measured.deviceReadBytes.has_value());
        ASSERT_TRUE(measured.deviceWrittenBytes.has_value());
        EXPECT_EQ(measured.deviceBytes, *measured.deviceReadBytes + *measured.deviceWrittenBytes);
        // Uncached through the file system: the loop device saw every byte its own way.
        EXPECT_GE(figure.transfer == TransferKind::Read ? *measured.deviceReadBytes
                                                        : *measured.deviceWrittenBytes,
                  measured.bytes);
        ExpectJudged(measured, name);
    }
    ExpectNoTestFile();
}

TEST_P(LoopCacheVerdict, SustainedWriteHoldsBothDirectionsAndIsJudged) {
    RunSettings settings;
    settings.testSizeMB = 8;
    settings.blockSizeKB = 1024;
    TestRun run(PlanRun(settings).value());
    ASSERT_TRUE(run.PrepareBuffer());
    run.CreateTestFile(disk_.point.c_str());
    RecordingSink face;
    const SustainedOutcome outcome = WriteSustained(run, 0, SustainedWatch{}, face);
    run.End();
    ASSERT_EQ(outcome.end, SustainedEnd::Done);
    const PhaseRecord& write = outcome.write;
    ASSERT_TRUE(write.deviceReadBytes.has_value());
    ASSERT_TRUE(write.deviceWrittenBytes.has_value());
    EXPECT_EQ(write.deviceBytes, *write.deviceReadBytes + *write.deviceWrittenBytes);
    EXPECT_GE(*write.deviceWrittenBytes, write.bytes);
    ExpectJudged(write, "sustained write");
    ExpectNoTestFile();
}

INSTANTIATE_TEST_SUITE_P(Loop, LoopCacheVerdict, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DirectIo" : "ThroughThePageCache");
                         });

} // namespace
