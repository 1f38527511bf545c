// The block device under a directory and its counters, on real mounts and a real loop device.
#include "private_mount.h"

#include "platform/block_device.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace {

struct CountersCase {
    const char* name;
    const char* statText;
    std::optional<DeviceCounters> expected;
};

// Named, not dumped as bytes: ctest's test names stay the same from build to build.
void PrintTo(const CountersCase& c, std::ostream* out) {
    *out << c.name;
}

class PlatformDeviceCountersParse : public testing::TestWithParam<CountersCase> {};

TEST_P(PlatformDeviceCountersParse, SectorsBecomeBytes) {
    const std::optional<DeviceCounters> counters = ParseDeviceCounters(GetParam().statText);
    ASSERT_EQ(counters.has_value(), GetParam().expected.has_value());
    if (!counters) return;
    EXPECT_EQ(counters->readBytes, GetParam().expected->readBytes);
    EXPECT_EQ(counters->writtenBytes, GetParam().expected->writtenBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformDeviceCountersParse,
    testing::Values(
        CountersCase{"Kernel6",
                     "  1520  30  91234  800  4410  12  5000000  9000  0  3000  9800  0 0 0 0",
                     DeviceCounters{91234ull * 512, 5000000ull * 512}},
        // Past 2^32 sectors (2 TiB moved) the figures must not wrap.
        CountersCase{"PastFourGigaSectors", "1 0 8589934592 0 1 0 4294967297 0 0 0 0",
                     DeviceCounters{8589934592ull * 512, 4294967297ull * 512}},
        CountersCase{"TooFewFields", "1 2 3 4 5 6", std::nullopt},
        CountersCase{"NotNumbers", "reads writes", std::nullopt},
        CountersCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<CountersCase>& info) { return std::string(info.param.name); });

using PlatformDirectoryStorage = PrivateMountTest;

TEST_F(PlatformDirectoryStorage, MemoryFileSystemsHaveNoDevice) {
    const std::string tmpfs = MountTmpfs("tmp", 0, "size=1m");
    ASSERT_FALSE(tmpfs.empty());
    const std::string ramfs = scratch_.file("ram");
    ASSERT_EQ(mkdir(ramfs.c_str(), 0700), 0);
    ASSERT_EQ(mount("varnel-test", ramfs.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
    for (const auto& [point, type] : {std::pair{tmpfs, "tmpfs"}, std::pair{ramfs, "ramfs"}}) {
        DirectoryStorage storage;
        ASSERT_TRUE(FindDirectoryStorage(point.c_str(), &storage)) << point;
        EXPECT_FALSE(storage.device.has_value()) << point;
        EXPECT_EQ(storage.fileSystemType, type);
    }
    umount2(ramfs.c_str(), MNT_DETACH);
}

// An ext4 file system on a loop device of its own: nothing else moves its bytes, so its counters
// must show at least what a direct write sent.
TEST_F(PlatformDirectoryStorage, LoopDeviceCountsTheBytesWrittenDirectly) {
    const LoopMount disk = MountExt4Loop("disk", 32);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    const std::string& point = disk.point;
    const std::string& loop = disk.loop;

    DirectoryStorage storage;
    ASSERT_TRUE(FindDirectoryStorage(point.c_str(), &storage));
    ASSERT_TRUE(storage.device.has_value());
    EXPECT_EQ("/dev/" + storage.device->name, loop);
    EXPECT_EQ(storage.fileSystemType, "ext4");
    const std::optional<DeviceCounters> before = ReadDeviceCounters(*storage.device);
    ASSERT_TRUE(before.has_value());

    constexpr std::size_t kBytes = 4 * 1048576;
    void* data = nullptr;
    ASSERT_EQ(posix_memalign(&data, 4096, kBytes), 0);
    std::unique_ptr<void, void (*)(void*)> owned(data, std::free);
    std::memset(data, 0x5a, kBytes);
    const int fd = open((point + "/data").c_str(), O_CREAT | O_WRONLY | O_DIRECT, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(write(fd, data, kBytes), static_cast<ssize_t>(kBytes));
    close(fd);

    const std::optional<DeviceCounters> after = ReadDeviceCounters(*storage.device);
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(after->writtenBytes - before->writtenBytes, kBytes);
}

TEST(PlatformDirectoryStoragePlain, MissingDirectoryCannotBeExamined) {
    ScratchDir dir;
    DirectoryStorage storage;
    EXPECT_FALSE(FindDirectoryStorage(dir.file("missing").c_str(), &storage));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}

} // namespace
