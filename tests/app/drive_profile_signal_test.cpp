// A real signal to a real process in the middle of a drive profile: the profile's worker stops,
// its test file is gone, and the process ends by itself out of its own message loop.
#include "about/version_info.h"
#include "app/drive_profile_window.h"
#include "main_window_fixture.h"

#include <QDoubleSpinBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <csignal>

namespace {

constexpr const char* kChildDirectory = "VARNEL_PROFILE_SIGNAL_CHILD_DIR";

class DriveProfileSignalTest : public testing::TestWithParam<int> {};

} // namespace

// Run only as the child of the test below. The program's own way from main: the application
// creates the main window and runs its loop; once the window is active, the results menu's entry
// opens the profile window, and a click starts a long profile in the directory it is given.
TEST(DriveProfileSignalChild, DISABLED_ProfileUntilSignalled) {
    const QString directory = qEnvironmentVariable(kChildDirectory);
    ASSERT_FALSE(directory.isEmpty());
    qputenv("TMPDIR", directory.toLocal8Bit());
    ApplyVersionInfo();
    Application->Initialize();
    Application->SetTitle("Varnel");
    Application->CreateForm(fmMain);
    TfmDriveProfile* profile = nullptr;
    auto* starter = new QTimer(fmMain);
    QObject::connect(starter, &QTimer::timeout, starter, [starter, &profile] {
        if (!fmMain->isActiveWindow()) return;
        starter->stop();
        fmMain->findChild<QAction*>("aDriveProfile")->trigger();
        profile = fmMain->findChild<TfmDriveProfile*>("fmDriveProfile");
        profile->findChild<QSpinBox*>("cProfileSize")->setValue(64);
        profile->findChild<QDoubleSpinBox*>("cFigureSeconds")->setValue(600);
        QTest::mouseClick(profile->findChild<QPushButton*>("cStart"), Qt::LeftButton);
    });
    starter->start(10);
    Application->Run();

    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(fmMain->isVisible());
    EXPECT_FALSE(profile->isVisible());
}

TEST_P(DriveProfileSignalTest, SignalDuringAProfileLeavesNoFileAndEndsTheProgram) {
    QTemporaryDir directory("/var/tmp/varnel-profile-signal-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildDirectory, directory.path() + "/");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=DriveProfileSignalChild.DISABLED_ProfileUntilSignalled"});
    ASSERT_TRUE(child.waitForStarted());
    const auto testFiles = [&] { return QDir(directory.path()).entryList({"VRN*"}, QDir::Files); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !testFiles().isEmpty(); }, 60000))
        << "the child's profile never created its file";

    ASSERT_EQ(kill(static_cast<pid_t>(child.processId()), GetParam()), 0);
    ASSERT_TRUE(child.waitForFinished(30000)) << "the child never ended by itself";

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the signal did not kill it outright";
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(testFiles().isEmpty()) << testFiles().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, DriveProfileSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT    ? "SIGINT"
                                                : info.param == SIGTERM ? "SIGTERM"
                                                                        : "SIGHUP");
                         });
