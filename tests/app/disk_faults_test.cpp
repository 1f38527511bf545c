// Real file-system faults under a run: a small tmpfs, a read-only mount and a ramfs, each mounted
// in a mount namespace private to this test process.
#include "main_window_fixture.h"

#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <ostream>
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
    W().cCacheEnabled->SetChecked(true); // ramfs takes no direct I/O
    // Small blocks, so that even in memory the random phase lasts longer than a tick of the clock.
    SetSizes(64, 4);
    ClickRun();

    ASSERT_EQ(boxes_.Boxes().size(), 2u) << "the size warning, then the memory warning";
    EXPECT_EQ(boxes_.Boxes()[1].text, kMemoryWarning);
    EXPECT_EQ(boxes_.Boxes()[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_.Boxes()[1].title, "Varnel v2.10");
    // The warning is only a warning: all three phases measure.
    for (TEdit* field : {W().cWrites, W().cReads})
        EXPECT_TRUE(field->Text().startsWith("64MB in ")) << field->Text().toStdString();
    EXPECT_TRUE(W().cRandom->Text().startsWith("6MB in "))
        << W().cRandom->Text().toStdString() << ": " << W().cRandom->Hint().toStdString();
    EXPECT_EQ(W().cMsg->Lines().join(" | ").toStdString(),
              "initializing buffer... | Sequential write of 16384 blocks of 4KB... | "
              "Flushing cached writes to disk... | Sequential read of 16384 blocks of 4KB | "
              "Random read/write of 1638 blocks of 4KB | Done!");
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

namespace {

// A folder the run cannot create its test file in, and what the user is told.
enum class Folder { ReadOnlyMount, FileSystemWithoutDirectIo, Missing };

struct NotCreatedCase {
    const char* name;
    Folder folder;
    bool heldInMemory; // the memory warning comes first
    const char* boxText;
    int reason;         // the errno whose text the box gives under its own
    const char* advice; // what the box adds below the reason, or nullptr
};

void PrintTo(const NotCreatedCase& c, std::ostream* out) {
    *out << c.name;
}

class FileNotCreatedTest : public DiskFaultTest,
                           public testing::WithParamInterface<NotCreatedCase> {
protected:
    // A missing folder needs no mount, so it runs without root as well.
    void SetUp() override {
        if (GetParam().folder == Folder::Missing)
            MainWindowTest::SetUp();
        else
            DiskFaultTest::SetUp();
    }
};

} // namespace

TEST_P(FileNotCreatedTest, RunEndsWithTheBoxAndTheSystemsReason) {
    switch (GetParam().folder) {
    case Folder::ReadOnlyMount:
        Mount("tmpfs", MS_RDONLY, "size=16m");
        break;
    case Folder::FileSystemWithoutDirectIo:
        Mount("ramfs", 0,
              nullptr); // the cache stays disabled, so the file is opened for direct I/O
        break;
    case Folder::Missing:
        ASSERT_TRUE(QDir().rmdir(scratch_.path())); // the window already holds it as its path
        break;
    }
    SetSizes(10, 64);
    ClickRun();

    QStringList boxTexts;
    for (const ModalBoxWatcher::Box& box : boxes_.Boxes())
        boxTexts << box.text;
    const QStringList expected = GetParam().heldInMemory
                                     ? QStringList{kMemoryWarning, GetParam().boxText}
                                     : QStringList{GetParam().boxText};
    ASSERT_EQ(boxTexts.join(" | ").toStdString(), expected.join(" | ").toStdString());
    std::string informative = std::strerror(GetParam().reason);
    if (GetParam().advice) informative += std::string("\n") + GetParam().advice;
    EXPECT_EQ(boxes_.Boxes().back().informativeText.toStdString(), informative);
    EXPECT_EQ(W().cWrites->Text(), "Aborted...");
    EXPECT_EQ(W().cMsg->Lines().last(), "Aborted...");
    ExpectIdle();
    if (GetParam().folder == Folder::Missing) {
        EXPECT_FALSE(QDir(scratch_.path()).exists()) << "the run does not make the folder";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FileNotCreatedTest,
    testing::Values(NotCreatedCase{"ReadOnlyMount", Folder::ReadOnlyMount, true,
                                   "File not created...", EROFS, nullptr},
                    NotCreatedCase{
                        "FileSystemWithoutDirectIo", Folder::FileSystemWithoutDirectIo, true,
                        "File not created...", EINVAL,
                        "The file system of the test folder does not support uncached access. "
                        "The cache mode \"Enabled\" tests through the cache instead."},
                    NotCreatedCase{"MissingFolder", Folder::Missing, false, "File not created...",
                                   ENOENT, nullptr}),
    [](const testing::TestParamInfo<NotCreatedCase>& info) { return info.param.name; });
