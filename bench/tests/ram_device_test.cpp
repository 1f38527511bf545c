// The RAM device: a real ext4 file system on a real block device in memory, and nothing of it
// left once it is gone. Needs root, as the bench's option does.
#include "bench/bench_error.h"
#include "bench/ram_device.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <unistd.h>

namespace {

// An unreadable table gives a null string. That fails the discard check made while the device is
// mounted, so the checks for absence that follow cannot carry the test alone.
QString MountsText() {
    QFile mounts("/proc/self/mounts");
    return mounts.open(QIODevice::ReadOnly) ? QString::fromLatin1(mounts.readAll()) : QString();
}

// devicePrefix is compared with the start of the device's path. kernelPart is a path whose absence
// skips the case instead of failing it.
struct DeviceCase {
    const char* name;
    RamDevice::Kind kind;
    const char* devicePrefix;
    const char* kernelPart; // what the kernel needs for it
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.name;
}

class RamDevices : public testing::TestWithParam<DeviceCase> {};

TEST_P(RamDevices, HoldAnExt4FileSystemAndLeaveNothingBehind) {
    const DeviceCase& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "making a block device needs root";
    if (!QFileInfo::exists(c.kernelPart)) GTEST_SKIP() << "this kernel has no " << c.kernelPart;
    // The control file can exist and still be unusable, so zram gets a second check beyond the
    // path's existence.
    if (c.kind == RamDevice::Kind::Zram && !RamDevice::ZramCanBeAdded())
        GTEST_SKIP() << "zram cannot be added here: " << RamDevice::kZramHotAdd
                     << " cannot be read";

    // Both names are kept outside the inner block because they are looked up again after the
    // device's destructor has run.
    QString mountPoint;
    QString device;
    {
        RamDevice ram(c.kind, RamDevice::SizeFor(32 << 20));
        mountPoint = ram.MountPoint();
        // The description's first word, up to the first space, is the device's path.
        device = ram.Description().section(' ', 0, 0);
        EXPECT_TRUE(device.startsWith(c.devicePrefix)) << device.toStdString();
        const QStorageInfo storage(mountPoint);
        // QStorageInfo describes the file system that holds a path. With nothing mounted here, the
        // root path would be that of a parent mount.
        EXPECT_EQ(storage.rootPath(), mountPoint);
        EXPECT_EQ(storage.fileSystemType(), "ext4");
        EXPECT_EQ(QString::fromUtf8(storage.device()), device);
        // The options are the field after the type, and [^ ]* keeps the match inside it. The word
        // boundaries keep "nodiscard" from passing as "discard".
        EXPECT_TRUE(MountsText().contains(QRegularExpression(
            QRegularExpression::escape(mountPoint) + " ext4 [^ ]*\\bdiscard\\b")))
            << "deleted files keep their blocks on the device";
        // Room for the file, none of it kept for root.
        EXPECT_GE(storage.bytesAvailable(), 32 << 20);
        // Declared after the device, the file is destroyed and closed before it. An open file
        // would keep the mount busy.
        QFile file(mountPoint + "/probe");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(QByteArray(1 << 20, 'x')), 1 << 20);
    }
    EXPECT_FALSE(MountsText().contains(mountPoint)) << "still mounted";
    EXPECT_FALSE(QFileInfo::exists(mountPoint)) << "the mount point is left";
    // The space ends the name, so that /dev/zram1 is not found in a line about /dev/zram10.
    EXPECT_FALSE(MountsText().contains(device + ' ')) << "the device is still mounted";
    const QString name = device.section('/', -1);
    // A removed zram disk leaves /sys/block altogether, while a detached loop device may stay
    // there and only loses its backing_file entry.
    if (c.kind == RamDevice::Kind::Zram)
        EXPECT_FALSE(QFileInfo::exists("/sys/block/" + name)) << "the zram device is left";
    else
        EXPECT_FALSE(QFileInfo::exists("/sys/block/" + name + "/loop/backing_file"))
            << "the loop device still has its file";
}

INSTANTIATE_TEST_SUITE_P(Bench, RamDevices,
                         testing::Values(DeviceCase{"Zram", RamDevice::Kind::Zram, "/dev/zram",
                                                    "/sys/class/zram-control/hot_add"},
                                         DeviceCase{"LoopInTmpfs", RamDevice::Kind::Loop,
                                                    "/dev/loop", "/dev/loop-control"}),
                         [](const testing::TestParamInfo<DeviceCase>& info) {
                             return info.param.name;
                         });

TEST(BenchRamDevice, ZramThatCannotBeAddedIsRefusedNamingTheLoopDevice) {
    if (geteuid() != 0) GTEST_SKIP() << "making a block device needs root";
    // This is the reverse of the zram case's condition above: the refusal can be seen only where
    // adding is impossible.
    if (RamDevice::ZramCanBeAdded()) GTEST_SKIP() << "zram can be added on this machine";
    try {
        RamDevice ram(RamDevice::Kind::Zram, RamDevice::SizeFor(32 << 20));
        FAIL() << "a zram device was made where hot_add cannot be read";
    } catch (const BenchError& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains("zram cannot be added here")) << text.toStdString();
        EXPECT_TRUE(text.contains("--ram-device loop")) << text.toStdString();
    }
}

TEST(BenchRamDevice, SizeHoldsTheLargestFileWithRoomForTheFileSystem) {
    // The second size, 4 GB, does not fit in 32 bits and so shows up any narrowing in the sum.
    for (const std::uint64_t fileBytes : {std::uint64_t{32} << 20, std::uint64_t{4} << 30}) {
        const std::uint64_t deviceBytes = RamDevice::SizeFor(fileBytes);
        // A sixteenth and 64 MB on top: 32 MB needs at least 32 + 2 + 64 = 98 MB, and 4 GB at
        // least 4096 + 256 + 64 = 4416 MB.
        EXPECT_GE(deviceBytes, fileBytes + fileBytes / 16 + (64 << 20)) << fileBytes;
        EXPECT_EQ(deviceBytes % (1 << 20), 0u) << "whole MB for the tmpfs and zram sizes";
    }
}

} // namespace
