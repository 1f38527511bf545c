// The block device under a directory and its counters, on real mounts and a real loop device;
// the mount table that names the mount holding a folder.
#include "private_mount.h"

#include "platform/block_device.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace {

// One line of a block device's stat text and what the parser must make of it; expected is nullopt
// where the parser must give nothing at all. Inside a result timeInQueueMs may be missing on its
// own, so a short line and an unusable line are different outcomes.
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

// The third number of the line is the sectors read, the seventh the sectors written and the
// eleventh the time in queue in milliseconds. A sector counts as 512 bytes here, so 91234 sectors
// read must come out as 46711808 bytes.
TEST_P(PlatformDeviceCountersParse, SectorsBecomeBytes) {
    const std::optional<DeviceCounters> counters = ParseDeviceCounters(GetParam().statText);
    // Presence is compared first and ends the test on a mismatch, so the lines below dereference
    // expected only where both sides hold a value.
    ASSERT_EQ(counters.has_value(), GetParam().expected.has_value());
    if (!counters) return;
    EXPECT_EQ(counters->readBytes, GetParam().expected->readBytes);
    EXPECT_EQ(counters->writtenBytes, GetParam().expected->writtenBytes);
    EXPECT_EQ(counters->timeInQueueMs, GetParam().expected->timeInQueueMs);
}

// The first row also has leading and doubled blanks and fields past the eleventh, which must not
// shift the count. In the row past 2^32 sectors, 8589934592 is 2^33 and 4294967297 is 2^32 + 1;
// cut to 32 bits they would read as 0 and 1. That row's eleventh field is a real 0 and must be
// reported as 0, unlike the seven-field row, which has no such field. Six fields end before the
// sectors written, so nothing is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformDeviceCountersParse,
    testing::Values(
        CountersCase{"Kernel6",
                     "  1520  30  91234  800  4410  12  5000000  9000  0  3000  9800  0 0 0 0",
                     DeviceCounters{91234ull * 512, 5000000ull * 512, 9800}},
        // A file that stops before the time-in-queue field still gives the bytes.
        CountersCase{"SevenFields", "1520 30 91234 800 4410 12 5000000",
                     DeviceCounters{91234ull * 512, 5000000ull * 512, std::nullopt}},
        // Past 2^32 sectors (2 TiB moved) the figures must not wrap.
        CountersCase{"PastFourGigaSectors", "1 0 8589934592 0 1 0 4294967297 0 0 0 0",
                     DeviceCounters{8589934592ull * 512, 4294967297ull * 512, 0}},
        CountersCase{"TooFewFields", "1 2 3 4 5 6", std::nullopt},
        CountersCase{"NotNumbers", "reads writes", std::nullopt},
        CountersCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<CountersCase>& info) { return std::string(info.param.name); });

// A mount table in the kernel's mountinfo format, the device number and resolved path to look up
// in it, and the mount that must be found, or nullopt where no line fits.
struct MountCase {
    const char* name;
    const char* mountInfo;
    const char* majorMinor;
    const char* realPath;
    std::optional<MountEntry> expected; // only point, type, source and Options() compared
};

void PrintTo(const MountCase& c, std::ostream* out) {
    *out << c.name;
}

// The mount expected, with Options() as its mount options.
MountEntry ExpectedMount(const char* point, const char* type, const char* source,
                         const char* options) {
    // Only the compared fields are filled. The option text stands for the joined result of
    // Options() on the mount found, not for that mount's own mountOptions, so the two MountEntry
    // objects can't be compared field by field.
    MountEntry mount;
    mount.mountPoint = point;
    mount.mountOptions = options;
    mount.fileSystemType = type;
    mount.source = source;
    return mount;
}

class PlatformMountInfoParse : public testing::TestWithParam<MountCase> {};

// A line is chosen by two conditions together: its device number equals majorMinor, and its mount
// point is realPath or a parent directory of it. Among the lines that fit, the longest mount point
// wins, and of two equal ones the later.
TEST_P(PlatformMountInfoParse, FindsTheMountThatHoldsThePath) {
    std::istringstream table(GetParam().mountInfo);
    const std::optional<MountEntry> mount =
        FindMount(table, GetParam().majorMinor, GetParam().realPath);
    ASSERT_EQ(mount.has_value(), GetParam().expected.has_value());
    if (!mount) return;
    // Checked against the number asked for, because ExpectedMount leaves majorMinor unset.
    EXPECT_EQ(mount->majorMinor, GetParam().majorMinor);
    EXPECT_EQ(mount->mountPoint, GetParam().expected->mountPoint);
    EXPECT_EQ(mount->fileSystemType, GetParam().expected->fileSystemType);
    EXPECT_EQ(mount->source, GetParam().expected->source);
    // Options() joins the mount's own options with those after the source, which belong to the
    // file system. The leading rw or ro comes from the mount alone: "ro,relatime" with
    // "rw,errors=remount-ro" gives "ro,relatime,errors=remount-ro".
    EXPECT_EQ(mount->Options(), GetParam().expected->mountOptions);
}

// The table writes a blank as \040 and a backslash as \134, and both must be decoded before paths
// are compared. A prefix counts only up to a slash: /mnt/a is a textual prefix of /mnt/ab/x, yet
// the root mount holds that path. Optional fields such as shared:4 vary in number, so the type and
// source are found by the lone dash; a line without the dash or cut short is passed over, and the
// search goes on to the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformMountInfoParse,
    testing::Values(
        MountCase{"EscapedSpaceAndBackslash",
                  "36 35 8:2 / /mnt/my\\040disk\\134x rw,relatime - ext4 /dev/sda2 rw\n", "8:2",
                  "/mnt/my disk\\x/folder",
                  ExpectedMount("/mnt/my disk\\x", "ext4", "/dev/sda2", "rw,relatime")},
        MountCase{"LongestPrefixWins",
                  "27 1 0:31 /@ / rw - btrfs /dev/sda2 rw,compress=zstd:3\n"
                  "28 27 0:31 /@home /home rw - btrfs /dev/sda2 rw,compress=zstd:3\n"
                  "29 27 0:31 /@ /mnt rw - btrfs /dev/sda2 rw,compress=zstd:3\n",
                  "0:31", "/home/user/bench",
                  ExpectedMount("/home", "btrfs", "/dev/sda2", "rw,compress=zstd:3")},
        MountCase{"LongestPrefixWinsListedFirst",
                  "28 27 0:31 /@home /home rw - btrfs /dev/sda2 rw,compress=zstd:3\n"
                  "27 1 0:31 /@ / rw - btrfs /dev/sda2 rw,compress=zstd:3\n",
                  "0:31", "/home/user/bench",
                  ExpectedMount("/home", "btrfs", "/dev/sda2", "rw,compress=zstd:3")},
        MountCase{"PrefixEndsAtASlash",
                  "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                  "30 27 8:1 /a /mnt/a rw - ext4 /dev/sda1 rw\n",
                  "8:1", "/mnt/ab/x", ExpectedMount("/", "ext4", "/dev/sda1", "rw")},
        MountCase{"ThePathItselfIsTheMountPoint",
                  "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                  "30 27 8:1 /a /mnt/a rw - ext4 /dev/sda1 rw\n",
                  "8:1", "/mnt/a", ExpectedMount("/mnt/a", "ext4", "/dev/sda1", "rw")},
        MountCase{"OtherDevicesMountsAreNotIt",
                  "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                  "30 27 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n",
                  "8:1", "/mnt/usb/x", ExpectedMount("/", "ext4", "/dev/sda1", "rw")},
        MountCase{
            "OptionalFieldsAndSuperOptions",
            "25 23 0:23 / /dev/shm rw,nosuid,nodev shared:4 master:1 - tmpfs tmpfs "
            "rw,size=24683496k,inode64\n",
            "0:23", "/dev/shm/x",
            ExpectedMount("/dev/shm", "tmpfs", "tmpfs", "rw,nosuid,nodev,size=24683496k,inode64")},
        MountCase{"ReadOnlyMountOfAWritableFileSystem",
                  "31 27 8:1 /srv /srv ro,relatime - ext4 /dev/sda1 rw,errors=remount-ro\n", "8:1",
                  "/srv",
                  ExpectedMount("/srv", "ext4", "/dev/sda1", "ro,relatime,errors=remount-ro")},
        MountCase{"LaterMountOnTheSamePointHidesTheEarlier",
                  "40 27 7:0 / /mnt rw,relatime - ext4 /dev/loop0 rw\n"
                  "41 40 7:0 / /mnt rw,noatime - ext4 /dev/loop0 rw,sync\n",
                  "7:0", "/mnt/x", ExpectedMount("/mnt", "ext4", "/dev/loop0", "rw,noatime,sync")},
        MountCase{
            "NetworkSource",
            "50 27 0:52 / /net/share rw,relatime - nfs4 server:/export/my\\040files "
            "rw,vers=4.2\n",
            "0:52", "/net/share/a",
            ExpectedMount("/net/share", "nfs4", "server:/export/my files", "rw,relatime,vers=4.2")},
        MountCase{"NoLineForTheDevice", "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n", "8:2", "/x",
                  std::nullopt},
        MountCase{"MalformedLinesAreSkipped",
                  "27 1 8:1 / / rw ext4 /dev/sda1 rw\n"
                  "28 1 8:1\n"
                  "\n"
                  "29 1 8:1 / /home rw - ext4 /dev/sda1 rw\n",
                  "8:1", "/home/x", ExpectedMount("/home", "ext4", "/dev/sda1", "rw")}),
    [](const testing::TestParamInfo<MountCase>& info) { return std::string(info.param.name); });

using PlatformDirectoryStorage = PrivateMountTest;

// Both mounts must be examined successfully and still name no device: a missing device is an
// answer here, not a failure.
TEST_F(PlatformDirectoryStorage, MemoryFileSystemsHaveNoDevice) {
    const std::string tmpfs = MountTmpfs("tmp", 0, "size=1m");
    ASSERT_FALSE(tmpfs.empty());
    const std::string ramfs = scratch_.file("ram");
    ASSERT_EQ(mkdir(ramfs.c_str(), 0700), 0);
    ASSERT_EQ(mount("varnel-test", ramfs.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
    // The fixture's tmpfs and the ramfs mounted above go through the same checks, each with the
    // type name expected for it.
    for (const auto& [point, type] : {std::pair{tmpfs, "tmpfs"}, std::pair{ramfs, "ramfs"}}) {
        DirectoryStorage storage;
        ASSERT_TRUE(FindDirectoryStorage(point.c_str(), &storage)) << point;
        EXPECT_FALSE(storage.device.has_value()) << point;
        EXPECT_EQ(storage.fileSystemType, type);
    }
    // This mount was made directly, not through MountTmpfs, so the test takes it down itself.
    // MNT_DETACH removes it from the tree even if something still uses it.
    umount2(ramfs.c_str(), MNT_DETACH);
}

// An ext4 file system on a loop device of its own: nothing else moves its bytes, so its counters
// must show at least what a direct write sent.
TEST_F(PlatformDirectoryStorage, LoopDeviceCountsTheBytesWrittenDirectly) {
    const LoopMount disk = MountExt4Loop("disk", 32);
    // An empty point without a recorded failure means that the machine offers no loop device,
    // which skips the test; an empty point with a failure falls through to the assertion.
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    const std::string& point = disk.point;
    const std::string& loop = disk.loop;

    DirectoryStorage storage;
    ASSERT_TRUE(FindDirectoryStorage(point.c_str(), &storage));
    ASSERT_TRUE(storage.device.has_value());
    // The name is stored without its directory, as in loop0 for /dev/loop0.
    EXPECT_EQ("/dev/" + storage.device->name, loop);
    EXPECT_EQ(storage.fileSystemType, "ext4");
    // Making and mounting the file system has already moved bytes through the device, so the test
    // works with the difference from this reading.
    const std::optional<DeviceCounters> before = ReadDeviceCounters(*storage.device);
    ASSERT_TRUE(before.has_value());

    constexpr std::size_t kBytes = 4 * 1048576;
    void* data = nullptr;
    // Direct I/O needs an aligned buffer address as well as an aligned length and offset; 4096
    // covers devices with 512-byte and 4096-byte logical blocks.
    ASSERT_EQ(posix_memalign(&data, 4096, kBytes), 0);
    // Takes ownership at once, so the memory is freed even when an assertion below leaves the test
    // early. It must be released with free, since it came from posix_memalign.
    std::unique_ptr<void, void (*)(void*)> owned(data, std::free);
    std::memset(data, 0x5a, kBytes);
    // O_DIRECT goes around the page cache, so the data has been sent to the device when write
    // returns. A cached write could still sit in memory when the counters are read again.
    const int fd = open((point + "/data").c_str(), O_CREAT | O_WRONLY | O_DIRECT, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(write(fd, data, kBytes), static_cast<ssize_t>(kBytes));
    close(fd);

    const std::optional<DeviceCounters> after = ReadDeviceCounters(*storage.device);
    ASSERT_TRUE(after.has_value());
    // At least, not exactly: the file system's own metadata and journal writes count on the same
    // device.
    EXPECT_GE(after->writtenBytes - before->writtenBytes, kBytes);
}

// A directory that can't be reached makes the call itself fail with a reason, unlike a memory file
// system, where it succeeds without a device.
TEST(PlatformDirectoryStoragePlain, MissingDirectoryCannotBeExamined) {
    ScratchDir dir;
    DirectoryStorage storage;
    EXPECT_FALSE(FindDirectoryStorage(dir.file("missing").c_str(), &storage));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}

} // namespace
