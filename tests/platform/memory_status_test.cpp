// Memory figures and the test seam for the available amount.
#include "platform/system_api.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/sysinfo.h>

namespace {

// Puts the real figure back however the test ends.
struct SeamReset {
    // nullopt switches the override off; a figure left in place would be seen by tests that run
    // later in the same process.
    ~SeamReset() { SetAvailablePhysicalMemoryForTesting(std::nullopt); }
};

TEST(PlatformMemoryStatus, FiguresAreThoseOfThisMachine) {
    MEMORYSTATUSEX status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status)) << SystemErrorText(GetLastError());
    struct sysinfo system {};
    // This reading comes a moment after the first, so only the total is compared exactly; the free
    // amount is halved below to allow for memory taken in between.
    ASSERT_EQ(sysinfo(&system), 0);

    // sysinfo counts in units of mem_unit bytes. Widening before the multiplication keeps a large
    // total from overflowing.
    EXPECT_EQ(status.ullTotalPhys, DWORDLONG{system.totalram} * system.mem_unit);
    EXPECT_GT(status.ullAvailPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    // Available counts reclaimable cache too, so it is at least what is plainly free.
    EXPECT_GE(status.ullAvailPhys, DWORDLONG{system.freeram} * system.mem_unit / 2);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    EXPECT_GE(status.ullAvailPageFile, status.ullAvailPhys);
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    EXPECT_GT(status.ullAvailVirtual, 0u);
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);
}

TEST(PlatformMemoryStatus, RefusesAStructOfTheWrongSize) {
    MEMORYSTATUSEX status;
    // The length is already right after construction, as the other tests rely on; eight bytes less
    // must be refused with the figures left at zero.
    status.dwLength = sizeof status - 8;
    SetLastError(0);
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(status.ullTotalPhys, 0u);

    SetLastError(0);
    EXPECT_FALSE(GlobalMemoryStatusEx(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
}

TEST(PlatformMemoryStatus, TestSeamSetsTheAvailableFigureAndLoad) {
    const SeamReset reset;
    MEMORYSTATUSEX real;
    ASSERT_TRUE(GlobalMemoryStatusEx(&real));

    // The load is the share of the total that is not available: a quarter available gives 75,
    // nothing gives 100. Twice the total would come out below zero and is held at 0.
    const struct {
        DWORDLONG availableBytes;
        DWORD expectedLoad;
    } cases[] = {
        {real.ullTotalPhys / 4, 75}, {real.ullTotalPhys, 0}, {0, 100}, {real.ullTotalPhys * 2, 0}};
    for (const auto& c : cases) {
        SetAvailablePhysicalMemoryForTesting(c.availableBytes);
        MEMORYSTATUSEX status;
        ASSERT_TRUE(GlobalMemoryStatusEx(&status));
        EXPECT_EQ(status.ullAvailPhys, c.availableBytes);
        EXPECT_EQ(status.dwMemoryLoad, c.expectedLoad) << c.availableBytes;
        EXPECT_EQ(status.ullTotalPhys, real.ullTotalPhys);
    }

    SetAvailablePhysicalMemoryForTesting(std::nullopt);
    MEMORYSTATUSEX restored;
    ASSERT_TRUE(GlobalMemoryStatusEx(&restored));
    // The last override was twice the total, so meeting that figure again would mean that it is
    // still in force.
    EXPECT_NE(restored.ullAvailPhys, real.ullTotalPhys * 2);
    EXPECT_LE(restored.ullAvailPhys, restored.ullTotalPhys);
}

} // namespace
