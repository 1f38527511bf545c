// Free space and the kind of storage behind a directory, on real mounts.
#include "private_mount.h"

#include "platform/disk_api.h"

#include <cerrno>

using PlatformDiskInfo = PrivateMountTest;

// The limit given at mount time, 4 MiB or 4194304 bytes, must come back as the total, so the
// figures describe this mount and not the file system that holds the scratch directory.
TEST_F(PlatformDiskInfo, SmallTmpfsReportsItsSizeAndIsHeldInMemory) {
    const std::string point = MountTmpfs("small", 0, "size=4m");
    ASSERT_FALSE(point.empty());
    DWORDLONG freeBytes = 0;
    DWORDLONG totalBytes = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA(point.c_str(), &freeBytes, &totalBytes, nullptr));
    EXPECT_EQ(totalBytes, 4u * 1048576u);
    EXPECT_EQ(freeBytes, totalBytes) << "nothing written yet";
    EXPECT_EQ(GetDriveTypeA(point.c_str()), DRIVE_RAMDISK);
}

// Unlike tmpfs, ramfs has no size limit to report, so only its kind is checked.
TEST_F(PlatformDiskInfo, RamfsIsHeldInMemory) {
    const std::string point = scratch_.file("ram");
    ASSERT_EQ(mkdir(point.c_str(), 0700), 0);
    ASSERT_EQ(mount("varnel-test", point.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
    EXPECT_EQ(GetDriveTypeA(point.c_str()), DRIVE_RAMDISK);
    umount2(point.c_str(), MNT_DETACH);
}

// Needs /var/tmp to lie on a disk; on a machine that keeps it in memory the first check fails. A
// missing directory has a drive type of its own, while the free space call fails with ENOENT.
TEST(PlatformDiskInfoPlain, DiskDirectoryIsFixedAndMissingOneHasNoRoot) {
    ScratchDir dir;
    EXPECT_EQ(GetDriveTypeA("/var/tmp/"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA(dir.file("missing").c_str()), DRIVE_NO_ROOT_DIR);
    DWORDLONG freeBytes = 1;
    EXPECT_FALSE(GetDiskFreeSpaceExA(dir.file("missing").c_str(), &freeBytes, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}
