// Real file-system faults under a run: a small tmpfs, a read-only mount and a ramfs, each mounted
// in a mount namespace private to this test process.
#include "main_window_fixture.h"

#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

class DiskFaultTest : public MainWindowTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
        if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "unshare: " << std::strerror(errno);
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        if (!window_) return;
        MainWindowTest::TearDown();
        if (mounted_) umount2(Point().constData(), MNT_DETACH);
        if (!loopDevice_.isEmpty()) QProcess::execute("losetup", {"-d", loopDevice_});
    }
    // An ext4 file system on a loop device with 4096-byte sectors, mounted over the test
    // directory.
    void MountFourKilobyteSectorDisk() {
        const QString image = images_.filePath("disk.img");
        ASSERT_TRUE(QFile(image).open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile(image).resize(64 * 1048576));
        ASSERT_EQ(QProcess::execute("mkfs.ext4", {"-q", "-b", "4096", image}), 0);
        QProcess losetup;
        losetup.start("losetup", {"-f", "--show", "-b", "4096", image});
        ASSERT_TRUE(losetup.waitForFinished());
        loopDevice_ = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        if (losetup.exitCode() != 0 || loopDevice_.isEmpty())
            GTEST_SKIP() << "no loop device: " << losetup.readAllStandardError().toStdString();
        ASSERT_EQ(
            mount(loopDevice_.toLocal8Bit().constData(), Point().constData(), "ext4", 0, nullptr),
            0)
            << std::strerror(errno);
        mounted_ = true;
    }
    // Mounts over the test directory, which the window already has as its test path.
    void Mount(const char* type, unsigned long flags, const char* options) {
        ASSERT_EQ(mount("varnel-test", Point().constData(), type, flags, options), 0)
            << std::strerror(errno);
        mounted_ = true;
    }
    QByteArray Point() const { return scratch_.path().toLocal8Bit(); }
    bool mounted_ = false;
    QTemporaryDir images_{"/var/tmp/varnel-image-XXXXXX"};
    QString loopDevice_;
};

const char* const kMemoryWarning =
    "Warning: the folder of the test file is held in memory, not on a disk.\n"
    "The results will show the speed of the memory instead of the disk.";

} // namespace

TEST_F(DiskFaultTest, TooLittleFreeSpaceIsRefusedBeforeAnythingIsWritten) {
    Mount("tmpfs", 0, "size=4m");
    SetSizes(10, 64);
    ClickRun();

    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Not enough free space for the test file.");
    EXPECT_EQ(boxes_.Boxes()[0].informativeText,
              "The test needs 10 MB; 4 MB are free in " + TestDirectory() + ".");
    EXPECT_EQ(W().cWrites->Text(), "Not tested...") << "nothing was written";
    ExpectIdle();
}

TEST_F(DiskFaultTest, DiskFillingUpDuringTheWritePhaseIsAWriteError) {
    Mount("tmpfs", 0, "size=12m");
    SetSizes(10, 64);
    // Another program takes the space while the test file is being written.
    WhenDuringRun(GaugeOver(W().cWrites, 2), [&] {
        QFile filler(scratch_.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(10 * 1048576, 'f'));
    });
    ClickRun();

    const QStringList lines = W().cMsg->Lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "Write error...");
    EXPECT_EQ(lines.last(), "Aborted...");
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    EXPECT_EQ(W().cWrites->Hint(), QString::fromLocal8Bit(std::strerror(ENOSPC)))
        << "the system's reason is shown with the field";
    EXPECT_EQ(W().cReads->Text(), "Pending...");
    EXPECT_EQ(boxes_.Boxes().size(), 1u) << "only the memory warning";
    ExpectIdle();
    QFile::remove(scratch_.filePath("filler"));
}

TEST_F(DiskFaultTest, MemoryBackedFolderIsWarnedAboutAndTheRunGoesOn) {
    Mount("ramfs", 0, nullptr);
    SetSizes(10, 64);
    W().cCacheEnabled->SetChecked(true); // ramfs takes no direct I/O
    SetSizes(10, 64);
    ClickRun();

    ASSERT_EQ(boxes_.Boxes().size(), 2u) << "the size warning, then the memory warning";
    EXPECT_EQ(boxes_.Boxes()[1].text, kMemoryWarning);
    EXPECT_EQ(boxes_.Boxes()[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_.Boxes()[1].title, "Varnel v2.10");
    EXPECT_TRUE(W().cWrites->Text().startsWith("10MB in ") || W().cWrites->Text() == "Aborted...")
        << W().cWrites->Text().toStdString();
    ExpectIdle();
}

TEST_F(DiskFaultTest, ReadOnlyFolderCannotTakeTheTestFile) {
    Mount("tmpfs", MS_RDONLY, "size=16m");
    SetSizes(10, 64);
    ClickRun();

    ASSERT_FALSE(boxes_.Boxes().empty());
    const ModalBoxWatcher::Box& box = boxes_.Boxes().back();
    EXPECT_EQ(box.text, "File not created...");
    EXPECT_EQ(box.informativeText, QString::fromLocal8Bit(std::strerror(EROFS)));
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    EXPECT_EQ(W().cMsg->Lines().last(), "Aborted...");
    ExpectIdle();
}

TEST_F(DiskFaultTest, BlockSizeDirectIoCannotUseOnTheDeviceIsAWriteErrorWithItsReason) {
    MountFourKilobyteSectorDisk();
    if (HasFatalFailure() || IsSkipped()) return;
    SetSizes(10, 1); // 1 KB transfers on 4096-byte sectors
    ClickRun();

    const QStringList lines = W().cMsg->Lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "Write error...");
    EXPECT_EQ(lines.last(), "Aborted...");
    EXPECT_EQ(W().cWrites->Hint(), QString::fromLocal8Bit(std::strerror(EINVAL)));
    ExpectIdle();
}

TEST_F(DiskFaultTest, FileSystemRefusingDirectIoCannotTakeTheTestFile) {
    Mount("ramfs", 0, nullptr);
    SetSizes(10, 64);
    ClickRun();

    ASSERT_FALSE(boxes_.Boxes().empty());
    const ModalBoxWatcher::Box& box = boxes_.Boxes().back();
    EXPECT_EQ(box.text, "File not created...");
    EXPECT_TRUE(box.informativeText.startsWith(QString::fromLocal8Bit(std::strerror(EINVAL))));
    EXPECT_TRUE(box.informativeText.contains("does not support uncached access"));
    EXPECT_TRUE(box.informativeText.contains("\"Enabled\" tests through the cache instead"));
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    ExpectIdle();
}

TEST_F(DiskFaultTest, FolderVanishingDuringARunEndsItWithTheReason) {
    Mount("tmpfs", 0, "size=16m");
    SetSizes(10, 64);
    WhenDuringRun(GaugeOver(W().cWrites, 2), [&] {
        ASSERT_EQ(umount2(Point().constData(), MNT_DETACH), 0) << std::strerror(errno);
        mounted_ = false;
    });
    ClickRun();

    ASSERT_FALSE(boxes_.Boxes().empty());
    const ModalBoxWatcher::Box& box = boxes_.Boxes().back();
    EXPECT_EQ(box.text, "File not opened...");
    EXPECT_EQ(box.informativeText, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(W().cWrites->Text().startsWith("10MB in ")) << W().cWrites->Text().toStdString();
    EXPECT_EQ(W().cReads->Text(), "Aborted...");
    ExpectIdle();
}
