// The free-space check at its boundary, on real tmpfs mounts, and the facts of a folder.
#include "engine/test_directory.h"
#include "platform/private_mount.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct RoomCase {
    const char* name;
    const char* tmpfsSize;
    bool fits;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const RoomCase& c, std::ostream* os) {
    *os << c.name;
}

class FreeSpaceBoundary : public PrivateMountTest, public testing::WithParamInterface<RoomCase> {};

// A 10 MB test of 64 KB blocks leaves exactly 10 MiB in the file.
TEST_P(FreeSpaceBoundary, TenMegabyteTestAgainstTheFreeSpace) {
    const RoomCase& c = GetParam();
    const std::string point = MountTmpfs("disk", 0, (std::string("size=") + c.tmpfsSize).c_str());
    ASSERT_FALSE(point.empty());
    RunSettings settings;
    settings.testSizeMB = 10;
    const std::optional<RunPlan> plan = PlanRun(settings);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->FileBytes(), 10u * 1048576);

    const DirectoryFacts facts = ExamineDirectory(point.c_str());
    ASSERT_TRUE(facts.examined);
    EXPECT_EQ(HasRoomFor(facts, *plan), c.fits) << facts.freeBytes << " bytes free";
    EXPECT_TRUE(facts.memoryBacked);
    EXPECT_EQ(facts.fileSystem, "tmpfs");
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, FreeSpaceBoundary,
                         testing::Values(RoomCase{"NineMB", "9m", false},
                                         RoomCase{"TenMB", "10m", true},
                                         RoomCase{"TenMBLessOnePage", "10236k", false}),
                         [](const testing::TestParamInfo<RoomCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TestDirectoryFacts, FolderThatCannotBeExaminedLeavesTheVerdictToTheFileCreation) {
    const DirectoryFacts facts = ExamineDirectory("/nonexistent/varnel");
    EXPECT_FALSE(facts.examined);
    RunSettings settings;
    settings.testSizeMB = 10;
    EXPECT_TRUE(HasRoomFor(facts, *PlanRun(settings)));
}

TEST(TestDirectoryFacts, FileSystemOfNoStatedSizeHasNoFigureToGoBy) {
    DirectoryFacts facts;
    facts.examined = true;
    facts.totalBytes = 0;
    facts.freeBytes = 0;
    RunSettings settings;
    settings.testSizeMB = 10;
    EXPECT_TRUE(HasRoomFor(facts, *PlanRun(settings)));
}

} // namespace
