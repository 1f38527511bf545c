// A profile ends at the first figure that fails: the figures after it are not measured, and the
// file is gone at the end.
#include "engine/profile_run.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Empties the test file as the third figure starts: its reads then come back short.
class EmptiesTheFile : public ProfileObserver {
public:
    explicit EmptiesTheFile(const ProfileRun& run) : run_(run) {}
    void FigureStarting(const ProfileStep&, std::size_t index, std::size_t) override {
        if (index == kFailing) std::filesystem::resize_file(run_.FileName(), 0);
    }
    static constexpr std::size_t kFailing = 2;

private:
    const ProfileRun& run_;
};

TEST(ProfileFirstFailure, EndsTheProfileAndLeavesNoFile) {
    QTemporaryDir folder("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    ProfileSettings settings;
    settings.sizeMB = 16;
    settings.figureMs = 100;
    ProfileRun profile(settings);
    ASSERT_TRUE(profile.PrepareBuffer());
    profile.CreateTestFile(folder.path().toLocal8Bit().constData());
    ASSERT_NE(profile.FileName()[0], '\0');
    EmptiesTheFile observer(profile);
    const ProfileResult result = profile.Run(observer);
    profile.End();

    ASSERT_FALSE(result.failedFill);
    ASSERT_EQ(result.figures.size(), EmptiesTheFile::kFailing + 1) << "no figure after a failure";
    for (std::size_t i = 0; i < EmptiesTheFile::kFailing; ++i)
        EXPECT_EQ(result.figures[i].result.end, PhaseEnd::Done) << i;
    EXPECT_EQ(result.figures.back().result.end, PhaseEnd::TransferFailed);
    EXPECT_FALSE(result.Complete());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
