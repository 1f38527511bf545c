// A drive profile in a folder it cannot test: the window says why in a sentence, keeps the
// record of what happened, unlocks the main window and leaves no file.
#include "app/drive_profile_window.h"
#include "main_window_fixture.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

enum class Folder { ReadOnlyMount, FileSystemWithoutDirectIo };

struct FaultCase {
    const char* name;
    Folder folder;
    int reason;         // the errno whose text the status gives
    const char* advice; // what the status adds, or nullptr
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class DriveProfileFaultTest : public MainWindowTest, public testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
        // The process gets a mount namespace of its own, and the mounts in it go away with the
        // process at the latest.
        if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "unshare: " << std::strerror(errno);
        // A new namespace still shares propagation with its parent where mounts are shared, so
        // without this recursive change to private the test's mounts could appear on the host.
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has skipped or failed, so this can be reached
        // without the base SetUp having run.
        if (!window_) return;
        MainWindowTest::TearDown();
        // A lazy unmount detaches the folder at once, even if something still holds it open.
        if (mounted_) umount2(scratch_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    // Over the window's test folder.
    void Mount(const char* type, unsigned long flags, const char* options) {
        // The mount covers the folder under its existing path, so the window needs no new setting.
        ASSERT_EQ(
            mount("varnel-test", scratch_.path().toLocal8Bit().constData(), type, flags, options),
            0)
            << std::strerror(errno);
        mounted_ = true;
    }
    bool mounted_ = false;
};

} // namespace

TEST_P(DriveProfileFaultTest, TheStatusSaysWhyAndNoFileIsLeft) {
    switch (GetParam().folder) {
    case Folder::ReadOnlyMount:
        // A read-only mount refuses root too, which permission bits would not: creating a file
        // fails with EROFS.
        Mount("tmpfs", MS_RDONLY, "size=16m");
        break;
    case Folder::FileSystemWithoutDirectIo:
        Mount("ramfs", 0, nullptr);
        break;
    }
    W().findChild<QAction*>("aDriveProfile")->trigger();
    auto* profile = W().findChild<TfmDriveProfile*>("fmDriveProfile");
    ASSERT_NE(profile, nullptr);
    profile->findChild<QSpinBox*>("cProfileSize")->setValue(16);
    profile->findChild<QDoubleSpinBox*>("cFigureSeconds")->setValue(0.2);
    QTest::mouseClick(profile->findChild<QPushButton*>("cStart"), Qt::LeftButton);
    // The wait keeps processing events, so the window can go on working, and gives up after 60
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->Profiling(); }, 60000));

    const QString status = profile->findChild<QLabel*>("cStatus")->text();
    EXPECT_TRUE(status.startsWith("Writing the test file failed: ")) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromLocal8Bit(std::strerror(GetParam().reason))))
        << status.toStdString();
    if (GetParam().advice) {
        EXPECT_TRUE(status.contains(GetParam().advice)) << status.toStdString();
    }
    // A failed profile still leaves a record, but with no figures, since the failure comes while
    // the test file is being written.
    ASSERT_NE(profile->LastRecord(), nullptr);
    EXPECT_TRUE(profile->LastRecord()->figures.empty());
    for (QWidget* control : std::initializer_list<QWidget*>{W().cOk, W().cTestMbs, W().cPath})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(TestFiles().isEmpty()) << TestFiles().join(", ").toStdString();
}

// The last argument makes each case's name the test's suffix, for example
// Folders/DriveProfileFaultTest.TheStatusSaysWhyAndNoFileIsLeft/ReadOnlyMount, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, DriveProfileFaultTest,
    testing::Values(FaultCase{"ReadOnlyMount", Folder::ReadOnlyMount, EROFS, nullptr},
                    FaultCase{"FileSystemWithoutDirectIo", Folder::FileSystemWithoutDirectIo,
                              EINVAL, "does not support uncached access"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
