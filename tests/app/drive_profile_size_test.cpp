// The Drive profile's test size as a user types it: any number of digits stays as typed, a size
// within the test folder's free space is taken, and a larger or too small one is refused in the
// window with the limit named, the field keeping the number the user typed.
#include "drive_profile_fixture.h"
#include "platform/disk_api.h"
#include "platform/private_mount.h"

#include <QLabel>
#include <QLineEdit>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

TEST_F(DriveProfileTest, TestSizeIsAGibibyteAndAnySizeTypedStaysAsTyped) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    auto* size = Part<QSpinBox>(*profile, "cProfileSize");
    auto* note = Part<QLabel>(*profile, "cProfileSizeNote");
    DWORDLONG freeBytes = 0, totalBytes = 0, totalFree = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA(TestDirectory().toLocal8Bit().constData(), &freeBytes,
                                    &totalBytes, &totalFree));
    const qint64 freeMB = static_cast<qint64>(freeBytes / 1048576);
    EXPECT_EQ(size->value(), std::min<qint64>(1024, freeMB));
    EXPECT_FALSE(note->isVisible());
    // The sizes a user typed and got a digit short; the folder's free space decides, in words.
    for (const QString& typed : {QString("9000"), QString("99999"), QString::number(freeMB + 1)}) {
        SCOPED_TRACE(typed.toStdString());
        TypeSize(*profile, typed);
        EXPECT_EQ(size->text(), typed + " MB");
        EXPECT_EQ(size->value(), typed.toLongLong());
        EXPECT_EQ(note->isVisible(), typed.toLongLong() > freeMB);
        if (typed.toLongLong() > freeMB) {
            EXPECT_TRUE(note->text().contains(QString("at most %1 MB").arg(freeMB)))
                << note->text().toStdString();
        }
    }
}

// A folder of a known free space: a tmpfs of 100 MB mounted over the test folder, in a mount
// namespace of the test's own.
constexpr int kFolderMB = 100;

class DriveProfileSizeTest : public DriveProfileTest {
protected:
    void SetUp() override {
        const std::string skip = EnterPrivateMountNamespace();
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_FALSE(HasFailure());
        const QByteArray folder = scratch_.path().toLocal8Bit();
        const std::string options = "size=" + std::to_string(kFolderMB) + "m,mode=0700";
        ASSERT_EQ(mount("varnel-test", folder.constData(), "tmpfs", 0, options.c_str()), 0)
            << std::strerror(errno);
        mounted_ = folder;
        DriveProfileTest::SetUp();
    }
    ~DriveProfileSizeTest() override {
        if (!mounted_.isEmpty()) umount2(mounted_.constData(), MNT_DETACH);
    }

    QByteArray mounted_;
};

struct TypedSize {
    const char* typed;
    const char* note; // empty: the size is taken
};

void PrintTo(const TypedSize& c, std::ostream* out) {
    *out << c.typed;
}

class DriveProfileTypedSize : public DriveProfileSizeTest,
                              public testing::WithParamInterface<TypedSize> {};

TEST_P(DriveProfileTypedSize, StaysAsTypedAndIsTakenOrRefusedWithTheLimit) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    auto* size = Part<QSpinBox>(*profile, "cProfileSize");
    auto* note = Part<QLabel>(*profile, "cProfileSizeNote");
    // The default gibibyte does not fit: the field offers the folder's free space.
    EXPECT_EQ(size->value(), kFolderMB);
    EXPECT_FALSE(note->isVisible());

    const QString typed = GetParam().typed;
    TypeSize(*profile, typed);
    EXPECT_EQ(size->text(), typed + " MB") << "no digit dropped";
    EXPECT_EQ(size->value(), typed.toInt());
    const QString expected =
        QString(GetParam().note).replace("FOLDER", Part<QLineEdit>(*profile, "cFolder")->text());
    EXPECT_EQ(note->isVisible(), !expected.isEmpty());
    EXPECT_EQ(note->text(), expected);
    EXPECT_EQ(size->accessibleDescription(), expected);

    if (expected.isEmpty()) return;
    // Start with a refused size starts nothing and changes nothing: the note still says why.
    ClickStart(*profile);
    EXPECT_FALSE(profile->Profiling());
    EXPECT_TRUE(TestFiles().isEmpty());
    EXPECT_EQ(size->text(), typed + " MB");
    EXPECT_EQ(note->text(), expected);
    EXPECT_EQ(profile->focusWidget(), size) << "the field is where the user mends it";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DriveProfileTypedSize,
    testing::Values(
        TypedSize{"64", ""}, TypedSize{"100", ""},
        TypedSize{"101", "The test size can be at most 100 MB, the free space in FOLDER."},
        TypedSize{"9000", "The test size can be at most 100 MB, the free space in FOLDER."},
        TypedSize{"99999", "The test size can be at most 100 MB, the free space in FOLDER."},
        TypedSize{"1234567", "The test size can be at most 100 MB, the free space in FOLDER."},
        TypedSize{"5", "The test size must be at least 10 MB."}),
    [](const testing::TestParamInfo<TypedSize>& info) {
        return "Typed" + std::string(info.param.typed);
    });

// A size refused and then mended is taken: the note goes and the profile runs at that size.
TEST_F(DriveProfileSizeTest, ASizeMendedAfterARefusalRuns) {
    TfmDriveProfile* profile = OpenProfile();
    ASSERT_NE(profile, nullptr);
    auto* note = Part<QLabel>(*profile, "cProfileSizeNote");
    Part<QDoubleSpinBox>(*profile, "cFigureSeconds")->setValue(kShortFigureSeconds);
    TypeSize(*profile, "9000");
    ASSERT_TRUE(note->isVisible());
    TypeSize(*profile, "16");
    EXPECT_FALSE(note->isVisible());
    ClickStart(*profile);
    ASSERT_TRUE(profile->Profiling());
    ASSERT_TRUE(WaitUntilIdle(*profile));
    ASSERT_NE(profile->LastRecord(), nullptr);
    EXPECT_EQ(profile->LastRecord()->settings.sizeMB, 16);
    EXPECT_TRUE(TestFiles().isEmpty());
}

} // namespace
