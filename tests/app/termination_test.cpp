// A real signal to a real process in the middle of a run: the test file is gone before the
// process ends, and the process ends by itself, out of its own message loop.
#include "about/version_info.h"
#include "main_window_fixture.h"

#include <QProcess>
#include <csignal>

namespace {

constexpr const char* kChildDirectory = "VARNEL_TERMINATION_CHILD_DIR";

class TerminationTest : public testing::TestWithParam<int> {};

} // namespace

// Run only as the child of the test below. It goes the program's own way from main: the
// application creates the main window and runs its message loop; a click, once the window is
// active, starts a long run in the directory it is given. The loop, and with it this test, ends
// only when the window has closed.
TEST(TerminationChild, DISABLED_RunUntilSignalled) {
    const QString directory = qEnvironmentVariable(kChildDirectory);
    ASSERT_FALSE(directory.isEmpty());
    qputenv("TMPDIR", directory.toLocal8Bit());
    ApplyVersionInfo();
    Application->Initialize();
    Application->SetTitle("Varnel");
    Application->CreateForm(fmMain);
    fmMain->cTestMbs->SetText("2048");
    fmMain->cChunkSize->SetText("64");
    auto* starter = new QTimer(fmMain);
    QObject::connect(starter, &QTimer::timeout, starter, [starter] {
        if (!fmMain->isActiveWindow()) return;
        starter->stop();
        QTest::mouseClick(fmMain->cOk, Qt::LeftButton);
    });
    starter->start(10);
    Application->Run();

    EXPECT_EQ(fmMain->cMsg->Lines().last(), "Aborted...");
    EXPECT_FALSE(fmMain->isVisible());
}

TEST_P(TerminationTest, SignalDuringARunDeletesTheTestFileBeforeTheProcessEnds) {
    QTemporaryDir directory("/var/tmp/varnel-signal-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildDirectory, directory.path() + "/");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=TerminationChild.DISABLED_RunUntilSignalled"});
    ASSERT_TRUE(child.waitForStarted());
    const auto testFiles = [&] { return QDir(directory.path()).entryList({"VRN*"}, QDir::Files); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !testFiles().isEmpty(); }, 60000))
        << "the child's run never created its file";

    ASSERT_EQ(kill(static_cast<pid_t>(child.processId()), GetParam()), 0);
    // The close request the signal makes is refused while the run winds down; only asking again
    // afterwards closes the window and ends the loop.
    ASSERT_TRUE(child.waitForFinished(30000)) << "the child never ended by itself";

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the signal did not kill it outright";
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(testFiles().isEmpty()) << testFiles().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT    ? "SIGINT"
                                                : info.param == SIGTERM ? "SIGTERM"
                                                                        : "SIGHUP");
                         });
