// varnel-cli on real file systems: a folder held in memory warns and the run goes on; a folder
// too small for the test file is refused before any file exists.
#include "cli_process.h"
#include "platform/private_mount.h"

namespace {

// Runs varnel-cli on small temporary file systems and checks its exit status, its messages and
// what stays in the folder. Two tests take a size-limited tmpfs from MountTmpfs and pass --cache
// enabled; the other two mount a ramfs under scratch_ themselves, leave that option out and expect
// a failure that names uncached or direct access. Those two also detach their mount as soon as the
// run is over, before the first check on its result.
class CliFolderTest : public PrivateMountTest {};

TEST_F(CliFolderTest, MemoryBackedFolderWarnsAndTheRunGoesOn) {
    const std::string point = MountTmpfs("memory", 0, "size=32m");
    ASSERT_FALSE(point.empty());
    const CliResult result =
        RunCli({"--size-mb", "10", "--cache", "enabled", "--dir", QString::fromStdString(point)});
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("held in memory, not on a disk")) << result.err.toStdString();
    const std::vector<PrintedPhase> phases = PrintedPhases(result.OutLines());
    // Fatal, because phases[2] is indexed next.
    ASSERT_EQ(phases.size(), 3u) << result.out.toStdString();
    EXPECT_TRUE(phases[2].result.startsWith("Random access: 1MB in "))
        << phases[2].result.toStdString();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(point)).isEmpty());
}

TEST_F(CliFolderTest, FolderTooSmallIsRefusedBeforeAnyFileExists) {
    // One megabyte less than the 10 MB test file asked for below.
    const std::string point = MountTmpfs("small", 0, "size=9m");
    ASSERT_FALSE(point.empty());
    const CliResult result =
        RunCli({"--size-mb", "10", "--cache", "enabled", "--dir", QString::fromStdString(point)});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.contains("Not enough free space for the test file."))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(QDir(QString::fromStdString(point)).isEmpty());
}

TEST_F(CliFolderTest, FileSystemWithoutDirectIoFailsWithTheReason) {
    const std::string point = scratch_.file("ramfs");
    ASSERT_EQ(mkdir(point.c_str(), 0700), 0);
    ASSERT_EQ(mount("varnel-test", point.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
    const CliResult result = RunCli({"--size-mb", "10", "--dir", QString::fromStdString(point)});
    // Comes before the checks because a failed ASSERT returns from the test at once and would skip
    // the unmount.
    umount2(point.c_str(), MNT_DETACH);
    EXPECT_EQ(result.exitStatus, 1);
    ASSERT_FALSE(result.OutLines().isEmpty());
    EXPECT_EQ(result.OutLines().last(), "Sequential write: Aborted...");
    EXPECT_TRUE(result.err.contains("does not support uncached access"))
        << result.err.toStdString();
}

TEST_F(CliFolderTest, ProfileOnAFileSystemWithoutDirectIoSaysWhatToDo) {
    const std::string point = scratch_.file("ramfs");
    ASSERT_EQ(mkdir(point.c_str(), 0700), 0);
    ASSERT_EQ(mount("varnel-test", point.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
    const CliResult result = RunCli(
        {"profile", "--size-mb", "16", "--seconds", "0.2", "--dir", QString::fromStdString(point)});
    // Listed while the ramfs is still mounted: after the unmount the path shows the bare directory
    // beneath, and the check would pass whatever the run had left.
    const QStringList left = TestFilesIn(QString::fromStdString(point));
    umount2(point.c_str(), MNT_DETACH);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.contains("refuses direct access; --cache enabled"))
        << result.err.toStdString();
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

} // namespace
